#pragma once
// Id tokens of the sign-in provider stand-in, which the hosted side checks before it trusts a
// sign-in credential. A token is
//     base64url(payload JSON) "." base64url(HMAC-SHA-256 of the base64url payload text)
// with URL-safe base64 without padding. The payload is
//     {"iss":"identity-standin","sub":<stable account id>,"email":<e-mail>,"iat":<unix s>,
//      "exp":<unix s>}
// The provider and every server that accepts its tokens share the 32-byte key.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/core/Crypto.h"

namespace hosted {

inline constexpr const char* kIdTokenIssuer = "identity-standin";

struct IdTokenClaims {
    std::string iss;
    std::string sub;    // the provider's stable account id
    std::string email;  // may be empty
    std::int64_t iat = 0;
    std::int64_t exp = 0;
};

std::string IssueProviderToken(const SecretKey& key, const std::string& sub,
                               const std::string& email, std::int64_t ttlSeconds);
// The claims of a token whose signature, issuer and expiry hold; otherwise none, with the reason.
std::optional<IdTokenClaims> VerifyProviderToken(const SecretKey& key, const std::string& token,
                                                 std::string* reason);

}  // namespace hosted
