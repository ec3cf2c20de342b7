#pragma once
// The inbox's records as the service sends them; the JSON member names are the field names.
// Date-times are ISO 8601 text (see WallClock::ParseIso8601).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateTime.h"

namespace Platform {

enum class PostItemType { cannon = 0, coin = 1, extralife = 2, upgrade = 3 };

struct PostItem {
    PostItemType type = PostItemType::cannon;  // the JSON carries the number or the name
    std::string val;                           // which cannon or upgrade
    std::uint32_t amount = 0;
};

// A post for every player, shown from startDate until endDate.
struct AllUserPost {
    std::string postId;
    std::string title;
    std::string message;
    std::string version;
    DateTime createDate{};
    std::vector<PostItem> items;
    DateTime startDate{};
    DateTime endDate{};
};

// A post for one player.
struct UserPost {
    std::string postId;
    std::string title;
    std::string message;
    std::string version;
    DateTime createDate{};
    std::vector<PostItem> items;
};

// Event data; none when the answer was an error.
struct AllUserPostArgs {
    std::optional<std::vector<AllUserPost>> allUserPosts;
};
struct UserPostArgs {
    std::optional<std::vector<UserPost>> userPosts;
};

// How reading an answer went; `error` says why it could not be read.
struct PostsParse {
    bool parsed = false;
    std::string error;
};

// A JSON array of posts; "null" is read as none. Members that are missing keep their defaults;
// a member of the wrong kind, a date that does not parse, an unknown item type or an amount
// outside 32 bits makes the whole answer unreadable (nullopt, not parsed).
std::optional<std::vector<AllUserPost>> ParseAllUserPosts(std::string_view json,
                                                          PostsParse* status);
std::optional<std::vector<UserPost>> ParseUserPosts(std::string_view json, PostsParse* status);

}  // namespace Platform
