/*
 * Decides access from the user id and path alone; writing follows the reading rule without the
 * shared config branch.
 */
#include "sdk/backend/AccessRules.h"

#include "sdk/backend/TreePath.h"

namespace sdk::backend::detail {

namespace {
bool InOwnBranch(const std::string& uid, const std::string& path) {
    return IsAtOrBelow(path, "app/users/" + uid) || IsAtOrBelow(path, "app/inbox/users/" + uid);
}
}  // namespace

bool CanRead(const std::string& uid, const std::string& path) {
    // The id is joined into a path, so it must be a valid single segment.
    if (uid.empty() || !IsValidSegment(uid)) return false;
    return InOwnBranch(uid, path) || IsAtOrBelow(path, "app/config");
}

bool CanWrite(const std::string& uid, const std::string& path) {
    if (uid.empty() || !IsValidSegment(uid)) return false;
    return InOwnBranch(uid, path);
}

}  // namespace sdk::backend::detail
