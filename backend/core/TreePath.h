#pragma once
// Paths and values of the JSON tree. A path is slash-separated segments ("app/users/abc"); the
// empty path is the root. A segment is 1–768 bytes, without '/', '.', '#', '$', '[', ']' or
// control characters, and a path has at most 32 segments. Values are stored as leaves: every
// string, number and bool sits under its full path, so objects exist only through their
// leaves (an empty object or null is no value) and arrays are objects keyed "0", "1", ….
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hosted {

// Full leaf path → the leaf's JSON text.
using LeafMap = std::map<std::string, std::string>;

bool IsValidSegment(std::string_view segment);
// "" (the root) is valid; any empty segment ("a//b", "/a", "a/") is not.
bool IsValidPath(std::string_view path, std::string* error = nullptr);
// Every object key below is a valid segment, the depth stays in bounds and numbers are finite.
bool IsValidValue(std::string_view path, const nlohmann::json& value, std::string* error = nullptr);

std::string JoinPath(std::string_view parent, std::string_view child);
// path == root, or path lies below root.
bool IsAtOrBelow(std::string_view path, std::string_view root);
// One of the two lies at or below the other: a change at one can change the other's value.
inline bool IsRelated(std::string_view a, std::string_view b) {
    return IsAtOrBelow(a, b) || IsAtOrBelow(b, a);
}
// The strict ancestors of path, root ("") first.
std::vector<std::string> Ancestors(std::string_view path);

// The leaves of value placed at path; none for null or empty containers.
void Flatten(const std::string& path, const nlohmann::json& value, LeafMap* out);
// The value at path built from the leaves at and below it (null when there are none). Objects
// keyed exactly "0".."n-1" come back as arrays.
nlohmann::json Unflatten(std::string_view path, const LeafMap& leaves);

// Replaces the value at path inside an in-memory leaf map, as the stores do on disk: the old
// leaves at and below path go, so do leaves at its ancestors (they become objects).
void SetInLeafMap(LeafMap* leaves, const std::string& path, const nlohmann::json& value);

}  // namespace hosted

namespace hosted {

// The writes of a merge at path: one (full path, value) per child of `children`, whose keys may
// themselves be paths ("stats/best"). False when children is not an object, a key is not a valid
// path, one key lies at or below another, or a value is invalid.
bool ExpandUpdate(const std::string& path, const nlohmann::json& children,
                  std::vector<std::pair<std::string, nlohmann::json>>* out, std::string* error);

}  // namespace hosted
