#pragma once
// An inbox post as stored and as the game reads it. The game's records take the JSON member
// names as they are: "postId", "title", "message", "version", "createDate", "items" (each with
// "type", "val", "amount"), and for all-users posts "startDate" and "endDate".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// The game's item kinds with their numbers.
enum class PostItemType { cannon = 0, coin = 1, extralife = 2, upgrade = 3 };

struct PostItem {
    PostItemType type = PostItemType::coin;
    std::string val;  // cannon: the cannon's index as decimal text; upgrade: which upgrade
    std::uint32_t amount = 0;
};

enum class Audience { All, User };

struct Post {
    std::string postId;
    Audience audience = Audience::All;
    std::string uid;  // User posts only
    std::string title;
    std::string message;
    std::string version;
    std::vector<PostItem> items;
    std::int64_t createdAt = 0;  // Unix seconds
    std::int64_t startAt = 0;    // All posts: shown while startAt <= now < endAt
    std::int64_t endAt = 0;
};

// How closely items are checked: a new post's must name a cannon and an upgrade the game has;
// a stored one is read as it was accepted then (an older version may have taken other names).
enum class ItemValues { Known, AsStored };

// The operator's items: a non-empty JSON array of {"type", "val", "amount"}; "type" by number
// or name. Unknown members are refused so that a misspelt one is not silently dropped.
std::optional<std::vector<PostItem>> ParseItems(std::string_view json, std::string* error,
                                                ItemValues values = ItemValues::Known);
nlohmann::ordered_json ItemsToJson(const std::vector<PostItem>& items);

// The post as the game reads it; "type" is written as its number.
nlohmann::ordered_json ToWire(const Post& post);

// Why the texts of a post can't be sent, if they can't. The game takes any posts answer that
// contains "error" for an error answer, so one such post would hide everyone's inbox.
std::optional<std::string> CheckTexts(const Post& post);

}  // namespace service
