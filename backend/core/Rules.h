#pragma once
// Who may read and write which part of the tree, loaded from a rules file so the server knows
// nothing about the app whose data it keeps:
//
//   {"rules": [
//     {"path": "app/users/$uid", "read": "auth.uid == $uid", "write": "auth.uid == $uid"},
//     {"path": "app/config", "read": "auth != null"}
//   ]}
//
// A rule covers its path and everything below it; a path segment "$name" matches any one
// segment and names it. A condition is true, false, or clauses joined by "||": "auth != null"
// (any signed-in user) or "auth.uid == $name". A missing condition is false, and a path no rule
// grants is closed: an empty rule set opens nothing.
#include <optional>
#include <string>
#include <vector>

namespace hosted {

class Rules {
public:
    // None, with the reason in *error, for a file that can't be read or holds no valid rules.
    static std::optional<Rules> Load(const std::string& path, std::string* error);
    static std::optional<Rules> Parse(const std::string& text, std::string* error);

    // uid is empty for a caller that is not signed in.
    bool CanRead(const std::string& uid, const std::string& path) const;
    bool CanWrite(const std::string& uid, const std::string& path) const;

    struct Clause {
        bool anyUser = false;  // "auth != null"; otherwise "auth.uid == $variable"
        std::string variable;
    };
    struct Condition {
        bool always = false;
        std::vector<Clause> clauses;  // any one suffices
    };
    struct Rule {
        std::vector<std::string> segments;
        Condition read;
        Condition write;
    };

private:
    bool Allows(const std::string& uid, const std::string& path, bool write) const;

    std::vector<Rule> m_rules;
};

}  // namespace hosted
