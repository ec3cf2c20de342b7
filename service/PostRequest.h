#pragma once
// A post as an operator asks for it, from the command line or the console, and the one check
// that turns it into a storable Post. Both doors refuse the same requests with the same reasons.
#include <optional>
#include <string>

#include "Post.h"

namespace service {

struct PostRequest {
    bool all = false;  // every player; else the player `uid`
    std::string uid;
    std::string title;
    std::string message;
    std::string version;
    std::string
        start;  // all: "yyyy-MM-dd[ HH:mm:ss]" (UTC−8 unless an offset is given); empty: now
    std::string end;    // all: exclusive; empty: 9999-12-31 23:59:59
    std::string items;  // JSON array of {"type", "val", "amount"}
};

// The post to store, or nullopt with the reason in *error.
std::optional<Post> BuildPost(const PostRequest& request, std::string* error);

}  // namespace service
