#include "data/JsonHelper.h"

#include <exception>
#include <unordered_set>

namespace JsonHelper {

namespace {

// Builds the document as the DOM parser does, and notes keys repeated inside one object on the
// way: the SAX path avoids the per-event callback of the checking parser, which dominated
// table loading.
class DuplicateWatchingSax : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    DuplicateWatchingSax(Json& root, std::vector<std::string>* duplicateKeys)
        : Base(root, false), m_duplicates(duplicateKeys) {}

    bool start_object(std::size_t elements) {
        if (m_duplicates) m_open.emplace_back();
        return Base::start_object(elements);
    }
    bool end_object() {
        if (m_duplicates && !m_open.empty()) m_open.pop_back();
        return Base::end_object();
    }
    bool key(std::string& name) {
        if (m_duplicates && !m_open.empty() && !m_open.back().insert(name).second)
            m_duplicates->push_back(name);
        return Base::key(name);
    }

private:
    std::vector<std::string>* m_duplicates;
    std::vector<std::unordered_set<std::string>> m_open;
};

}  // namespace

std::optional<Json> Parse(std::string_view text, std::vector<std::string>* duplicateKeys) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    try {
        Json root;
        DuplicateWatchingSax sax(root, duplicateKeys);
        if (!Json::sax_parse(text.begin(), text.end(), &sax) || sax.is_errored())
            return std::nullopt;
        return root;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace JsonHelper
