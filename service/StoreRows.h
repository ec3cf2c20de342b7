#pragma once
// What both stores read and write the same way: the post columns and a post from a row of them.
#include <string>

#include "InboxStore.h"

namespace service {

// The columns every post query selects, in this order.
inline constexpr const char* kPostColumns =
    "post_id, audience, uid, title, message, version, items, created_at, start_at, end_at";

// A stored post from a row of kPostColumns; `Row` has Text(column) and Int(column) (0 for NULL).
template <class Row>
Post ReadPostRow(const Row& row) {
    Post p;
    p.postId = row.Text(0);
    p.audience = row.Text(1) == "user" ? Audience::User : Audience::All;
    p.uid = row.Text(2);
    p.title = row.Text(3);
    p.message = row.Text(4);
    p.version = row.Text(5);
    std::string error;
    auto items = ParseItems(row.Text(6), &error, ItemValues::AsStored);
    if (!items) throw StoreError("post " + p.postId + " has unreadable items: " + error, false);
    p.items = std::move(*items);
    p.createdAt = row.Int(7);
    p.startAt = row.Int(8);
    p.endAt = row.Int(9);
    return p;
}

}  // namespace service
