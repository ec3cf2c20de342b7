/*
 * Checks the text values of the configuration form, puts them into a copy of the current
 * configuration, and lists how two configurations differ. ApplyConfigForm goes through the groups
 * and the table from BalanceFields, gathers every problem it meets, and gives a result only when
 * there is none. DiffConfigs flattens both sides into path and text pairs and compares those.
 * Nothing here saves anything.
 */
#include "console/server/ConfigForm.h"

#include <cmath>
#include <cstdlib>

namespace console {

namespace {

constexpr double kHuge = 1e9;

// The whole text must be one finite number: "1.5" passes, while "1.5x", "1.5 ", "inf" and "1e999"
// do not. strtod stops at the first character it can't use, so comparing `end` with the text's end
// finds leftovers.
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Writes one entry per leaf: {"a":{"b":1}} gives "a/b" with the text 1. Arrays are leaves as a
// whole.
void Flatten(const nlohmann::json& value, const std::string& path,
             std::map<std::string, std::string>* out) {
    // An empty object counts as a leaf; otherwise adding or removing one would not show in a diff.
    if (value.is_object() && !value.empty()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            Flatten(it.value(), path.empty() ? it.key() : path + "/" + it.key(), out);
        return;
    }
    (*out)[path] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// The values are name, integer, nonZero, least and most. The form needs a field for each entry in
// each group, so a new entry here makes forms without it fail as "missing".
const std::vector<BalanceField>& BalanceFields() {
    static const std::vector<BalanceField> fields = {
        {"bcb_S_A", false, true, 0.001, kHuge},
        {"bcb_M_A", false, true, 0.001, kHuge},
        {"bcb_B_A", false, true, 0.001, kHuge},
        {"bcb_BB_A", false, true, 0.001, kHuge},
        {"asr", false, false, 0, 100},
        {"hpv1", false, true, 0.001, kHuge},
        {"hpv2", false, true, 0.001, kHuge},
        {"hpv3", false, true, 0.001, kHuge},
        {"bgp", true, false, 0, 100},
        {"bgp_m", false, false, 0, 1000},
        {"bonusVa1", false, false, 0, kHuge},
        {"bonusVa2", false, false, 0, kHuge},
        {"reReview", true, false, 0, 100000},
        {"idHpConfig", true, false, 1, 3},
        {"showCannonCnt", true, false, 0, 1000},
        {"offlineCoin", false, false, 0, kHuge},
        {"coinCount", false, true, 0.001, kHuge},
    };
    return fields;
}

// *errors must be empty on entry, since anything in it makes the result nullopt. Keys the form
// does not cover are carried over from `current`.
std::optional<nlohmann::json> ApplyConfigForm(const nlohmann::json& current,
                                              const std::map<std::string, std::string>& form,
                                              std::vector<std::string>* errors) {
    nlohmann::json config = current.is_object() ? current : nlohmann::json::object();
    // Notes the problem and returns nothing instead of stopping, so the operator sees all the
    // mistakes at once.
    auto field = [&](const std::string& name) -> std::optional<double> {
        const auto it = form.find(name);
        if (it == form.end()) {
            errors->push_back(name + ": missing");
            return std::nullopt;
        }
        const auto v = ParseNumber(it->second);
        if (!v) errors->push_back(name + ": not a number");
        return v;
    };
    if (const auto index = field("configIndex")) {
        if (*index != std::floor(*index) || *index < 0 || *index > 3)
            errors->push_back("configIndex: 0 (each player's own group) or 1 to 3");
        else
            config["configIndex"] = static_cast<int>(*index);
    }
    double weights = 0;
    for (const char* g : kGroups) {
        const std::string test = std::string("test") + g;
        const std::string rateName = std::string("rate_") + g;
        if (const auto rate = field(rateName)) {
            if (*rate != std::floor(*rate) || *rate < 0 || *rate > 1000000) {
                errors->push_back(rateName + ": a whole number from 0 to 1000000");
            } else {
                weights += *rate;
                config["advertisement"][test]["rate"] = static_cast<int>(*rate);
            }
        }
        for (const BalanceField& f : BalanceFields()) {
            const std::string name = std::string(g) + "_" + f.name;
            const auto v = field(name);
            if (!v) continue;
            if (f.integer && *v != std::floor(*v)) {
                errors->push_back(name + ": a whole number");
            } else if (f.nonZero && *v == 0) {
                // Zero is also below `least` for these fields; testing it before the range gives
                // the message with the reason.
                errors->push_back(name + ": must not be 0 (the formulas divide by it)");
            } else if (*v < f.least || *v > f.most) {
                errors->push_back(name + ": outside " + nlohmann::json(f.least).dump() + " to " +
                                  nlohmann::json(f.most).dump());
            } else {
                // An unchanged value keeps its stored form (3.0 stays 3.0), so a diff shows only
                // what the operator changed.
                auto& slot = config["balance"][test][f.name];
                // Below 9e15 a whole double converts to a 64-bit integer exactly.
                const bool whole = *v == std::floor(*v) && std::abs(*v) < 9e15;
                // Compared as numbers, so a stored 3.0 and an entered 3 are equal and the slot
                // stays untouched.
                if (slot.is_number() && slot.get<double>() == *v) continue;
                // A stored 3 changed to 4 stays an integer, and a stored 3.5 changed to 4 becomes
                // 4.0. A field not stored before gets an integer if the value is whole. Integer
                // fields are always written as integers.
                if (f.integer || (whole && !slot.is_number_float()))
                    slot = static_cast<std::int64_t>(*v);
                else
                    slot = *v;
            }
        }
    }
    // Tested only when all else is right: a rate that was refused is not in the sum, so the total
    // would mislead. One weight above 0 is enough.
    if (weights <= 0 && errors->empty())
        errors->push_back("the weights of the groups add up to 0: no group could be drawn");
    if (!errors->empty()) return std::nullopt;
    return config;
}

// Changed and removed paths come first, in path order, then the added ones. Values are compared as
// JSON text, so 3 and 3.0 count as different; ApplyConfigForm keeps the stored form of unchanged
// values for that reason.
std::vector<DiffLine> DiffConfigs(const nlohmann::json& before, const nlohmann::json& after) {
    std::map<std::string, std::string> a;
    std::map<std::string, std::string> b;
    Flatten(before, "", &a);
    Flatten(after, "", &b);
    std::vector<DiffLine> out;
    for (const auto& [path, value] : a) {
        const auto it = b.find(path);
        if (it == b.end())
            out.push_back({path, value, ""});
        else if (it->second != value)
            out.push_back({path, value, it->second});
    }
    for (const auto& [path, value] : b)
        if (!a.contains(path)) out.push_back({path, "", value});
    return out;
}

}  // namespace console
