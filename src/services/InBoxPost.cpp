/*
 * Turns the service's JSON text into lists of posts, all or nothing. ReadArray parses the text and
 * calls a reader for each entry; the readers share ReadCommon and throw Unreadable on a value of
 * the wrong kind. ReadArray catches that, as well as the JSON library's own exceptions, and
 * reports the message through PostsParse, so callers see a status and not an exception.
 */
#include "services/InBoxPost.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "services/WallClock.h"

namespace Platform {

namespace {

using nlohmann::json;

// Thrown inside the reader for an answer it can't take; never leaves this file.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON null is treated like a missing member, so in both cases the readers leave the field at
// its default. The pointer refers into the given object and is valid only as long as that object
// is.
const json* Member(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void ReadText(const json& object, const char* name, std::string& into) {
    if (const json* v = Member(object, name)) {
        if (!v->is_string()) throw Unreadable(std::string("\"") + name + "\" is not a string");
        into = v->get<std::string>();
    }
}

void ReadDate(const json& object, const char* name, DateTime& into) {
    if (const json* v = Member(object, name)) {
        if (!v->is_string()) throw Unreadable(std::string("\"") + name + "\" is not a date text");
        const std::optional<DateTime> date = WallClock::ParseIso8601(v->get<std::string>());
        if (!date) throw Unreadable(std::string("\"") + name + "\" is not an ISO 8601 date");
        into = *date;
    }
}

// Accepts either a number from 0 to 3 or one of four exact, lower-case names. Anything else, such
// as 4, 1.0 or "Coin", makes the whole answer unreadable.
PostItemType ReadType(const json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n >= 0 && n <= 3) return static_cast<PostItemType>(n);
    } else if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name == "cannon") return PostItemType::cannon;
        if (name == "coin") return PostItemType::coin;
        if (name == "extralife") return PostItemType::extralife;
        if (name == "upgrade") return PostItemType::upgrade;
    }
    throw Unreadable("unknown item type " + v.dump());
}

// A missing or null "items" gives an empty list; a value of another kind is refused.
std::vector<PostItem> ReadItems(const json& object) {
    std::vector<PostItem> items;
    const json* list = Member(object, "items");
    if (!list) return items;
    if (!list->is_array()) throw Unreadable("\"items\" is not an array");
    for (const json& entry : *list) {
        if (!entry.is_object()) throw Unreadable("an item is not an object");
        PostItem item;
        if (const json* t = Member(entry, "type")) item.type = ReadType(*t);
        ReadText(entry, "val", item.val);
        if (const json* a = Member(entry, "amount")) {
            // The sign is checked before the value is read as unsigned, and the range before it is
            // narrowed. 4294967295 passes; 4294967296, -1 and 2.0 are refused.
            if (!a->is_number_integer() || a->get<std::int64_t>() < 0 ||
                a->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                throw Unreadable("\"amount\" is not an unsigned 32-bit number");
            item.amount = static_cast<std::uint32_t>(a->get<std::uint64_t>());
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Reads the fields both kinds of post share. The object check comes first so that an entry such as
// 5 is refused and not taken for a post with every field missing.
template <class Post>
Post ReadCommon(const json& object) {
    if (!object.is_object()) throw Unreadable("a post is not an object");
    Post post;
    ReadText(object, "postId", post.postId);
    ReadText(object, "title", post.title);
    ReadText(object, "message", post.message);
    ReadText(object, "version", post.version);
    ReadDate(object, "createDate", post.createDate);
    post.items = ReadItems(object);
    return post;
}

// Without a status from the caller a local one is filled in, so the code below needs no null
// checks.
template <class Post, class ReadOne>
std::optional<std::vector<Post>> ReadArray(std::string_view text, PostsParse* status,
                                           ReadOne readOne) {
    PostsParse local;
    PostsParse& s = status ? *status : local;
    // Clears what an earlier parse left in a reused status.
    s = {};
    try {
        const json parsed = json::parse(text);
        // Readable, yet no list: parsed is true with nullopt, unlike [] which gives an empty
        // vector. Callers need parsed to tell this from a failure.
        if (parsed.is_null()) {
            s.parsed = true;
            return std::nullopt;
        }
        if (!parsed.is_array()) throw Unreadable("the answer is not a JSON array");
        std::vector<Post> posts;
        // One unreadable entry throws out of the loop and discards the posts read before it, so a
        // partial list is not returned.
        for (const json& entry : parsed) posts.push_back(readOne(entry));
        s.parsed = true;
        return posts;
    } catch (const json::exception& e) {
        s.error = e.what();
    } catch (const Unreadable& e) {
        s.error = e.what();
    }
    return std::nullopt;
}

}  // namespace

// Adds the start and end dates to the common fields; a post that lacks them keeps the defaults.
std::optional<std::vector<AllUserPost>> ParseAllUserPosts(std::string_view text,
                                                          PostsParse* status) {
    return ReadArray<AllUserPost>(text, status, [](const json& entry) {
        AllUserPost post = ReadCommon<AllUserPost>(entry);
        ReadDate(entry, "startDate", post.startDate);
        ReadDate(entry, "endDate", post.endDate);
        return post;
    });
}

std::optional<std::vector<UserPost>> ParseUserPosts(std::string_view text, PostsParse* status) {
    return ReadArray<UserPost>(text, status,
                               [](const json& entry) { return ReadCommon<UserPost>(entry); });
}

}  // namespace Platform
