/*
 * Checks a request field by field and copies what passes into a Post, stopping at the first
 * refusal. The audience decides which fields apply: a uid for one player, a start and end for all.
 * Items go through ParseItems, and CheckTexts runs last because it needs the finished texts and
 * items.
 */
#include "PostRequest.h"

#include "PacificTime.h"

namespace service {

namespace {

constexpr std::size_t kMaxUid = 128;
constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxMessage = 4000;
constexpr std::size_t kMaxVersion = 64;

bool PlainText(const std::string& s) {
    // unsigned char matters: as a negative char, a UTF-8 byte such as 0xC3 would count as below
    // 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Writes through error without a test, so BuildPost needs a non-null pointer.
std::optional<Post> Refuse(std::string* error, std::string why) {
    *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<Post> BuildPost(const PostRequest& a, std::string* error) {
    Post post;
    post.audience = a.all ? Audience::All : Audience::User;
    if (!a.all) {
        if (a.uid.empty() || a.uid.size() > kMaxUid || !PlainText(a.uid))
            return Refuse(error, "--user must be 1 to 128 bytes without control characters");
        if (!a.start.empty() || !a.end.empty())
            return Refuse(error, "--start and --end apply to --all posts only");
        post.uid = a.uid;
    } else {
        std::string why;
        auto start = a.start.empty() ? std::optional(NowUnixSeconds()) : ParseDate(a.start, &why);
        if (!start) return Refuse(error, "--start: " + why);
        auto end = a.end.empty() ? ParseDate("9999-12-31 23:59:59", &why) : ParseDate(a.end, &why);
        if (!end) return Refuse(error, "--end: " + why);
        // The end is exclusive, so equal times would leave no second in which the post is shown.
        if (*start >= *end) return Refuse(error, "--start must be before --end");
        post.startAt = *start;
        post.endAt = *end;
    }
    if (a.title.size() > kMaxTitle) return Refuse(error, "--title is longer than 200 bytes");
    if (a.message.size() > kMaxMessage) return Refuse(error, "--message is longer than 4000 bytes");
    if (a.version.size() > kMaxVersion) return Refuse(error, "--version is longer than 64 bytes");
    post.title = a.title;
    post.message = a.message;
    post.version = a.version;
    std::string why;
    auto items = ParseItems(a.items, &why);
    if (!items) return Refuse(error, "--items: " + why);
    post.items = std::move(*items);
    if (auto problem = CheckTexts(post)) return Refuse(error, *problem);
    return post;
}

}  // namespace service
