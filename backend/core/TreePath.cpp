/*
 * Checks slash-separated paths into a JSON tree and converts between JSON values and a sorted map
 * of leaves, from full path to serialized primitive. Flatten writes a value into such a map and
 * Unflatten rebuilds the value at a path; nulls and empty containers leave no leaf, so they don't
 * come back. SetInLeafMap replaces one subtree of the map, and ExpandUpdate turns a multi-child
 * update into checked full paths. The empty path means the root throughout.
 */
#include "backend/core/TreePath.h"

#include <cmath>
#include <string>

namespace hosted {

namespace {
constexpr std::size_t kMaxSegmentBytes = 768;
// Bounds the segments of a path and the nesting of the value stored there, counted together.
constexpr int kMaxDepth = 32;

// Counts segments: 0 for the root, 1 for "a", 2 for "a/b".
int Depth(std::string_view path) {
    if (path.empty()) return 0;
    int n = 1;
    for (char c : path) n += c == '/';
    return n;
}

// depth is the number of segments leading to value. A primitive may sit at depth 32, but an object
// or array there is refused, even an empty one, as its children would be at 33. error may be null.
bool CheckValue(const nlohmann::json& value, int depth, std::string* error) {
    // JSON can't express infinity or NaN; dump would write them as null.
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        if (error) *error = "numbers must be finite";
        return false;
    }
    if (!value.is_structured()) return true;
    if (depth >= kMaxDepth) {
        if (error) *error = "the value nests too deep";
        return false;
    }
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!IsValidSegment(it.key())) {
                if (error) *error = "invalid key \"" + it.key() + "\"";
                return false;
            }
            if (!CheckValue(it.value(), depth + 1, error)) return false;
        }
    } else {
        for (const auto& item : value)
            if (!CheckValue(item, depth + 1, error)) return false;
    }
    return true;
}

// Works from the leaves up. An object becomes an array only when its n keys are exactly "0" to
// "n-1": {"0":5,"1":6} turns into [5,6], while {"1":6} lacks "0" and stays an object.
void ArraysFromObjects(nlohmann::json* node) {
    if (!node->is_object()) return;
    for (auto& child : *node) ArraysFromObjects(&child);
    const std::size_t n = node->size();
    for (std::size_t i = 0; i < n; ++i)
        if (!node->contains(std::to_string(i))) return;
    nlohmann::json array = nlohmann::json::array();
    // Taken by number, not in key order, where "10" comes before "2".
    for (std::size_t i = 0; i < n; ++i) array.push_back(std::move((*node)[std::to_string(i)]));
    *node = std::move(array);
}
}  // namespace

bool IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > kMaxSegmentBytes) return false;
    // Unsigned, so that the bytes of non-ASCII UTF-8 characters (0x80 and up) don't turn negative
    // and fail as control characters.
    for (unsigned char c : segment) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case '/':
            case '.':
            case '#':
            case '$':
            case '[':
            case ']':
                return false;
            default:
                break;
        }
    }
    return true;
}

// Checks the depth, then each segment. A leading, trailing or doubled slash produces an empty
// segment, so "/a", "a/" and "a//b" are refused.
bool IsValidPath(std::string_view path, std::string* error) {
    if (path.empty()) return true;
    if (Depth(path) > kMaxDepth) {
        if (error) *error = "the path is too deep";
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // For the last segment slash is npos; the count is then larger than what is left, and
        // substr stops at the end of the path.
        const std::string_view segment = path.substr(start, slash - start);
        if (!IsValidSegment(segment)) {
            if (error) *error = "invalid path segment \"" + std::string(segment) + "\"";
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Starts the depth count at the path's own depth: below a path of 30 segments, two nested
// containers still fit and a third is refused. The path itself is not checked here.
bool IsValidValue(std::string_view path, const nlohmann::json& value, std::string* error) {
    return CheckValue(value, Depth(path), error);
}

std::string JoinPath(std::string_view parent, std::string_view child) {
    if (parent.empty()) return std::string(child);
    if (child.empty()) return std::string(parent);
    std::string out(parent);
    out.push_back('/');
    out.append(child);
    return out;
}

// The slash test keeps "ab" from counting as below "a".
bool IsAtOrBelow(std::string_view path, std::string_view root) {
    if (root.empty()) return true;
    if (!path.starts_with(root)) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

// Root first, nearest parent last, without the path itself: "a/b/c" gives "", "a" and "a/b".
std::vector<std::string> Ancestors(std::string_view path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    out.emplace_back();
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/') out.emplace_back(path.substr(0, i));
    return out;
}

// Adds to *out without clearing it. At "x", {"a":[5,null]} gives the one leaf "x/a/0" with the
// text 5. Strings keep their quotes, so "5" and 5 stay distinct.
void Flatten(const std::string& path, const nlohmann::json& value, LeafMap* out) {
    if (value.is_null()) return;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            Flatten(JoinPath(path, it.key()), it.value(), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            Flatten(JoinPath(path, std::to_string(i)), value[i], out);
    } else {
        (*out)[path] = value.dump();
    }
}

// Builds nested objects from the leaves at or below path, with keys relative to it; null when
// there are none. With leaves "a/b/0" = 1 and "a/b/1" = 2, path "a" gives {"b":[1,2]}.
nlohmann::json Unflatten(std::string_view path, const LeafMap& leaves) {
    nlohmann::json root;
    const std::size_t skip = path.empty() ? 0 : path.size() + 1;
    for (auto it = leaves.lower_bound(std::string(path)); it != leaves.end(); ++it) {
        const std::string& leafPath = it->first;
        // Leaves below path sort together after it, but a sibling such as "a-b" sorts between
        // "a" and "a/…": skip those, stop at the first leaf that no longer starts with path.
        if (!leafPath.starts_with(path)) break;
        if (!IsAtOrBelow(leafPath, path)) continue;
        nlohmann::json leaf = nlohmann::json::parse(it->second, nullptr, false);
        // A leaf whose text doesn't parse is left out and the rest is still returned.
        if (leaf.is_discarded()) continue;
        if (leafPath.size() == path.size()) return leaf;  // a primitive at path itself
        nlohmann::json* node = &root;
        std::size_t start = skip;
        while (true) {
            const std::size_t slash = leafPath.find('/', start);
            const std::string key = leafPath.substr(start, slash - start);
            // A key just created holds null and becomes an object once a deeper segment needs it.
            if (!node->is_object()) *node = nlohmann::json::object();
            node = &(*node)[key];
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        *node = std::move(leaf);
    }
    // Must wait until every leaf is placed: only then is it known whether a node's keys run from 0
    // without a gap.
    ArraysFromObjects(&root);
    return root;
}

// Replaces whatever is at or below path; a null value only deletes, because Flatten adds nothing
// for it.
void SetInLeafMap(LeafMap* leaves, const std::string& path, const nlohmann::json& value) {
    // A primitive can't have children, so writing "a/b" removes a leaf stored at "a". This keeps
    // any leaf from lying below another.
    for (const std::string& ancestor : Ancestors(path)) leaves->erase(ancestor);
    for (auto it = leaves->lower_bound(path); it != leaves->end();) {
        // Keys that only share the prefix, such as "a-b" for "a", may lie between the matches, so
        // they are stepped over rather than ending the loop.
        if (!it->first.starts_with(path)) break;
        if (IsAtOrBelow(it->first, path))
            it = leaves->erase(it);
        else
            ++it;
    }
    Flatten(path, value, leaves);
}

}  // namespace hosted

namespace hosted {

// A key may be a path of several segments: "b/c" under "a" gives "a/b/c". Null values are passed
// on as they are. When it returns false, *out may hold the pairs gathered so far and must not be
// applied.
bool ExpandUpdate(const std::string& path, const nlohmann::json& children,
                  std::vector<std::pair<std::string, nlohmann::json>>* out, std::string* error) {
    out->clear();
    if (!children.is_object()) {
        if (error) *error = "an update takes an object of children";
        return false;
    }
    for (auto it = children.begin(); it != children.end(); ++it) {
        // IsValidPath accepts the empty key as the root, so it is refused separately; it would
        // address path itself.
        if (it.key().empty() || !IsValidPath(it.key(), error)) {
            if (error && it.key().empty()) *error = "an update key is empty";
            return false;
        }
        std::string full = JoinPath(path, it.key());
        // Checked again once joined, since two parts within the limit can exceed it together: 20
        // and 15 segments make 35.
        if (!IsValidPath(full, error) || !IsValidValue(full, it.value(), error)) return false;
        out->emplace_back(std::move(full), it.value());
    }
    // With both "a" and "a/b" the result would depend on which is written first. IsAtOrBelow works
    // in one direction, so each pair is tried both ways.
    for (std::size_t i = 0; i < out->size(); ++i)
        for (std::size_t j = 0; j < out->size(); ++j)
            if (i != j && IsAtOrBelow((*out)[i].first, (*out)[j].first)) {
                if (error) *error = "update keys overlap: \"" + (*out)[i].first + "\"";
                return false;
            }
    return true;
}

}  // namespace hosted
