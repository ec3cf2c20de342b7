#include "data/JsonHelper.h"

#include <exception>
#include <unordered_set>

namespace JsonHelper {

namespace {

// Builds the document from the parser's events and notes keys repeated inside one object on
// the way: the event path avoids the per-event callback of the checking parser, which
// dominated table loading. A repeated key keeps its first place and takes the last value.
class DocumentBuilder final : public Json::json_sax_t {
public:
    DocumentBuilder(Json& root, std::vector<std::string>* duplicateKeys)
        : m_root(root), m_duplicates(duplicateKeys) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override {
        m_open.push_back(Place(Json::object()));
        if (m_duplicates) m_keys.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        if (m_duplicates && !m_keys.back().insert(name).second) m_duplicates->push_back(name);
        m_member = &(*m_open.back())[name];
        return true;
    }
    bool end_object() override {
        m_open.pop_back();
        if (m_duplicates) m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        m_open.push_back(Place(Json::array()));
        return true;
    }
    bool end_array() override {
        m_open.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
        return false;
    }

private:
    // Where a new value goes: the root, the end of the open array, or the open object's member
    // named by the last key. Pointers stay valid because a container only grows while it is the
    // innermost open one.
    Json* Place(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        if (m_open.back()->is_array()) {
            m_open.back()->push_back(std::move(value));
            return &m_open.back()->back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }

    Json& m_root;
    std::vector<std::string>* m_duplicates;
    std::vector<Json*> m_open;
    Json* m_member = nullptr;
    std::vector<std::unordered_set<std::string>> m_keys;
};

}  // namespace

std::optional<Json> Parse(std::string_view text, std::vector<std::string>* duplicateKeys) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    try {
        Json root;
        DocumentBuilder builder(root, duplicateKeys);
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
        return root;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace JsonHelper
