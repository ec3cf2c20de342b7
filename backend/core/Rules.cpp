/*
 * Turns the JSON rules text into a list of path patterns with read and write conditions, and
 * answers access questions against it. Load reads a file and hands its text to Parse, which
 * rejects the whole set at the first invalid rule. CanRead and CanWrite both go through Allows,
 * which tries the rules in order until one grants. Rules only add access: no rule can take back
 * what another one grants.
 */
#include "backend/core/Rules.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backend/core/TreePath.h"

namespace hosted {

namespace {

// An empty path has no segments, so it stands for the root. Doubled or trailing slashes leave
// empty segments: "a//b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // On the last segment slash is npos, so the count is huge and substr stops at the end of
        // the text.
        out.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Fills *out from one condition. Null leaves it at its default, which grants nothing. The segments
// must be the rule's whole path, because a variable may only be used if the path binds it.
bool ParseCondition(const nlohmann::json& j, const std::vector<std::string>& segments,
                    Rules::Condition* out, std::string* error) {
    if (j.is_null()) return true;
    if (j.is_boolean()) {
        out->always = j.get<bool>();
        return true;
    }
    if (!j.is_string()) {
        *error = "a condition must be true, false or a text";
        return false;
    }
    const std::string text = j.get<std::string>();
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find("||", start);
        // A stray "||" leaves an empty clause here, which is refused below as unknown.
        const std::string clause = Trim(text.substr(start, bar - start));
        Rules::Clause c;
        const std::string uidPrefix = "auth.uid == $";
        if (clause == "auth != null") {
            c.anyUser = true;
        } else if (clause.rfind(uidPrefix, 0) == 0) {
            // Keeps the "$", so the name compares directly with the path's segments: "auth.uid ==
            // $uid" yields "$uid".
            c.variable = clause.substr(uidPrefix.size() - 1);
            bool bound = false;
            for (const auto& s : segments) bound = bound || s == c.variable;
            if (!bound) {
                *error = "the condition \"" + clause + "\" names " + c.variable +
                         ", which its path does not";
                return false;
            }
        } else {
            *error = "unknown condition \"" + clause + "\"";
            return false;
        }
        out->clauses.push_back(c);
        if (bar == std::string::npos) break;
        start = bar + 2;
    }
    return true;
}

}  // namespace

std::optional<Rules> Rules::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the rules file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto rules = Parse(text.str(), error);
    if (!rules) *error = "the rules file " + path + " is invalid: " + *error;
    return rules;
}

std::optional<Rules> Rules::Parse(const std::string& text, std::string* error) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // Text that is not JSON parses to a discarded value, which fails is_object like any other
    // wrong type.
    if (!j.is_object() || !j.contains("rules") || !j["rules"].is_array()) {
        *error = "expected an object with a \"rules\" list";
        return std::nullopt;
    }
    Rules rules;
    for (const auto& r : j["rules"]) {
        if (!r.is_object() || !r.contains("path") || !r["path"].is_string()) {
            *error = "every rule needs a \"path\"";
            return std::nullopt;
        }
        // A misspelt "read" or "write" would otherwise count as missing and silently close the
        // path, so unknown fields are errors.
        for (const auto& [key, ignored] : r.items())
            if (key != "path" && key != "read" && key != "write") {
                *error = "unknown field \"" + key + "\"";
                return std::nullopt;
            }
        Rule rule;
        const std::string path = r["path"].get<std::string>();
        rule.segments = Split(path);
        for (const auto& s : rule.segments) {
            // A lone "$" is no variable; at least one valid character must follow. As empty
            // segments have to pass IsValidSegment too, this loop is what guards the s[0] in
            // Allows.
            const bool variable = s.size() > 1 && s[0] == '$' && IsValidSegment(s.substr(1));
            if (!variable && !IsValidSegment(s)) {
                *error = "invalid rule path \"" + path + "\"";
                return std::nullopt;
            }
        }
        if (!ParseCondition(r.value("read", nlohmann::json()), rule.segments, &rule.read, error) ||
            !ParseCondition(r.value("write", nlohmann::json()), rule.segments, &rule.write, error))
            return std::nullopt;
        rules.m_rules.push_back(std::move(rule));
    }
    return rules;
}

bool Rules::CanRead(const std::string& uid, const std::string& path) const {
    return Allows(uid, path, false);
}

bool Rules::CanWrite(const std::string& uid, const std::string& path) const {
    return Allows(uid, path, true);
}

// Matches each rule as a prefix of the path. "app/users/$uid" covers "app/users/u1/name" with $uid
// bound to "u1", but not "app/users", which is shorter than the rule. A rule that matches without
// granting does not end the search.
bool Rules::Allows(const std::string& uid, const std::string& path, bool write) const {
    // A uid that could not be a path segment is refused outright, even where a rule is open to
    // everyone.
    if (!uid.empty() && !IsValidSegment(uid)) return false;
    const std::vector<std::string> target = Split(path);
    for (const Rule& rule : m_rules) {
        if (rule.segments.size() > target.size()) continue;
        std::vector<std::pair<std::string, std::string>> bound;
        bool matches = true;
        for (std::size_t i = 0; i < rule.segments.size() && matches; ++i) {
            const std::string& s = rule.segments[i];
            if (s[0] == '$')
                bound.emplace_back(s, target[i]);
            else
                matches = s == target[i];
        }
        if (!matches) continue;
        const Condition& c = write ? rule.write : rule.read;
        if (c.always) return true;
        // Without a signed-in user only a condition of plain true can grant, so the clauses are
        // skipped.
        if (uid.empty()) continue;
        for (const Clause& clause : c.clauses) {
            if (clause.anyUser) return true;
            for (const auto& [name, value] : bound)
                if (name == clause.variable && value == uid) return true;
        }
    }
    return false;
}

}  // namespace hosted
