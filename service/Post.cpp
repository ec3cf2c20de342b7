/*
 * Turns item lists from JSON into PostItem values and back, builds the JSON object the game reads
 * for a post, and finds texts that would spoil it. ParseItems hands each array element to
 * ParseItem, which fills one slot or reports the first problem through Fail. The type numbers
 * ItemsToJson writes are ones TypeFrom accepts, so stored items can go back through the same
 * parser with ItemValues::AsStored.
 */
#include "Post.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "PacificTime.h"
#include "engine/Utf8.h"

namespace service {

namespace {

constexpr std::size_t kMaxItems = 100;
constexpr std::size_t kMaxVal = 64;

// The game drops an item it can't place, so the operator is told instead: the cannons of its
// cannon table, and its names of the four upgrades.
constexpr unsigned long long kFirstCannon = 1;
constexpr unsigned long long kLastCannon = 12;
constexpr std::array<std::string_view, 4> kUpgradeNames{"fire_speed", "fire_power", "coins",
                                                        "offline_earnings"};

std::optional<PostItemType> TypeFrom(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        // An unsigned number beyond the int64 range converts to a negative one, so n >= 0 refuses
        // it as well. 1.0 is a floating-point value, not an integer, and ends as nullopt below.
        auto n = j.get<std::int64_t>();
        if (n >= 0 && n <= 3) return static_cast<PostItemType>(n);
        return std::nullopt;
    }
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "cannon") return PostItemType::cannon;
    if (s == "coin") return PostItemType::coin;
    if (s == "extralife") return PostItemType::extralife;
    if (s == "upgrade") return PostItemType::upgrade;
    return std::nullopt;
}

bool IsCannon(const std::string& s) {
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: "12" passes, while "12a" stops before the end, "" has no
    // digits and "13" is above the last cannon. Leading zeros are accepted, so "012" counts as 12.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && v >= kFirstCannon &&
           v <= kLastCannon;
}

bool IsUpgrade(const std::string& s) {
    return std::find(kUpgradeNames.begin(), kUpgradeNames.end(), s) != kUpgradeNames.end();
}

// Returns false so that a caller can report and leave in one statement; with a null error the
// reason is dropped.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool ParseItem(const nlohmann::json& j, std::size_t index, PostItem& item, ItemValues values,
               std::string* error) {
    std::string at = "items[" + std::to_string(index) + "]";
    if (!j.is_object()) return Fail(error, at + " must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "val" && it.key() != "amount")
            return Fail(error, at + ": unknown member \"" + it.key() + "\"");
    // contains comes first because operator[] on a const json requires the member to exist.
    auto type = j.contains("type") ? TypeFrom(j["type"]) : std::nullopt;
    if (!type)
        return Fail(error, at + ".type must be 0..3 or \"cannon\", \"coin\", \"extralife\", "
                                "\"upgrade\"");
    item.type = *type;
    if (j.contains("val")) {
        if (!j["val"].is_string()) return Fail(error, at + ".val must be a string");
        item.val = j["val"].get<std::string>();
    }
    if (item.val.size() > kMaxVal)
        return Fail(error, at + ".val is longer than " + std::to_string(kMaxVal) + " bytes");
    bool countable = item.type == PostItemType::coin || item.type == PostItemType::extralife;
    if (j.contains("amount")) {
        const auto& a = j["amount"];
        // The parser stores a non-negative literal as unsigned, so 4294967295 passes and
        // 4294967296 does not. The signed branch lets through only zero, which is how -0 arrives.
        bool inRange = a.is_number_unsigned()
                           ? a.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                           : a.is_number_integer() && a.get<std::int64_t>() == 0;
        if (!inRange) return Fail(error, at + ".amount must be an integer from 0 to 4294967295");
        item.amount = static_cast<std::uint32_t>(a.get<std::uint64_t>());
    } else if (countable) {
        return Fail(error, at + ".amount is required for coin and extralife");
    } else {
        // A cannon or upgrade may leave the amount out and then counts as one; an explicit 0 is
        // kept for these two types.
        item.amount = 1;
    }
    if (countable && item.amount == 0)
        return Fail(error, at + ".amount must be at least 1 for coin and extralife");
    // Stored items stop here: their shape, length and amount have been checked, but val is not
    // held against the present tables.
    if (values == ItemValues::AsStored) return true;
    if (item.type == PostItemType::cannon && !IsCannon(item.val))
        return Fail(error, at + ".val must be the cannon's index, " + std::to_string(kFirstCannon) +
                               " to " + std::to_string(kLastCannon));
    if (item.type == PostItemType::upgrade && !IsUpgrade(item.val)) {
        std::string names;
        for (std::string_view name : kUpgradeNames)
            names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        return Fail(error, at + ".val must name the upgrade: one of " + names);
    }
    return true;
}

}  // namespace

std::optional<std::vector<PostItem>> ParseItems(std::string_view json, std::string* error,
                                                ItemValues values) {
    // The false argument turns off exceptions, so malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, "items: not valid JSON");
        return std::nullopt;
    }
    if (!j.is_array() || j.empty() || j.size() > kMaxItems) {
        Fail(error, "items must be a JSON array of 1 to " + std::to_string(kMaxItems) + " items");
        return std::nullopt;
    }
    // One slot for each element, filled in place; a single bad item discards the whole list.
    std::vector<PostItem> items(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ParseItem(j[i], i, items[i], values, error)) return std::nullopt;
    return items;
}

nlohmann::ordered_json ItemsToJson(const std::vector<PostItem>& items) {
    // array() makes an empty list come out as [] rather than null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const PostItem& item : items)
        out.push_back(
            {{"type", static_cast<int>(item.type)}, {"val", item.val}, {"amount", item.amount}});
    return out;
}

nlohmann::ordered_json ToWire(const Post& post) {
    nlohmann::ordered_json j;
    j["postId"] = post.postId;
    j["title"] = post.title;
    j["message"] = post.message;
    j["version"] = post.version;
    j["createDate"] = FormatIsoDate(post.createdAt);
    j["items"] = ItemsToJson(post.items);
    // A User post has no display window, so its zero startAt and endAt are not written out as
    // dates.
    if (post.audience == Audience::All) {
        j["startDate"] = FormatIsoDate(post.startAt);
        j["endDate"] = FormatIsoDate(post.endAt);
    }
    return j;
}

std::optional<std::string> CheckTexts(const Post& post) {
    struct Field {
        const char* name;
        const std::string* text;
    };
    std::vector<Field> fields{
        {"title", &post.title}, {"message", &post.message}, {"version", &post.version}};
    for (const PostItem& item : post.items) fields.push_back({"an item's val", &item.val});
    for (const Field& f : fields) {
        // A plain, case-sensitive substring search, so "terror" is refused too. The uid is not
        // searched because ToWire does not write it.
        if (f.text->find("error") != std::string::npos)
            return std::string("the ") + f.name + " contains \"error\", which the game takes " +
                   "for an error answer (and would then show no posts at all)";
        // The JSON library's dump throws on invalid UTF-8 by default, so such a text has to be
        // stopped before it is serialized.
        if (!engine::IsValidUtf8(*f.text))
            return std::string("the ") + f.name + " is not valid UTF-8";
    }
    if (post.audience == Audience::User && !engine::IsValidUtf8(post.uid))
        return std::string("the user's uid is not valid UTF-8");
    if (post.title.empty()) return std::string("the title is empty");
    return std::nullopt;
}

}  // namespace service
