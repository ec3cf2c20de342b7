/*
 * Issues and checks signed id tokens that carry an account id, an e-mail and a lifetime.
 * VerifyProviderToken checks the signature before it parses anything, then the payload's shape,
 * the issuer and the expiry, and stops at the first failure with the reason set. Both functions
 * need the same key.
 */
#include "backend/core/ProviderToken.h"

#include <nlohmann/json.hpp>

namespace hosted {

std::string IssueProviderToken(const SecretKey& key, const std::string& sub,
                               const std::string& email, std::int64_t ttlSeconds) {
    const std::int64_t now = UnixNow();
    nlohmann::ordered_json payload = {{"iss", kIdTokenIssuer},
                                      {"sub", sub},
                                      {"email", email},
                                      {"iat", now},
                                      {"exp", now + ttlSeconds}};
    return SignPayload(key, payload.dump());
}

std::optional<IdTokenClaims> VerifyProviderToken(const SecretKey& key, const std::string& token,
                                                 std::string* reason) {
    const auto text = VerifySigned(key, token, reason);
    if (!text) return std::nullopt;
    // With exceptions off, text that is not JSON gives a discarded value, which the object check
    // below turns away.
    const nlohmann::json payload = nlohmann::json::parse(*text, nullptr, false);
    if (!payload.is_object()) {
        *reason = "malformed payload";
        return std::nullopt;
    }
    IdTokenClaims claims;
    auto str = [&](const char* name, std::string* out) {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_string()) return false;
        *out = it->get<std::string>();
        return true;
    };
    auto num = [&](const char* name, std::int64_t* out) {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_number_integer()) return false;
        *out = it->get<std::int64_t>();
        return true;
    };
    // An empty e-mail passes but an empty sub does not, since sub is what identifies the account.
    if (!str("iss", &claims.iss) || !str("sub", &claims.sub) || !str("email", &claims.email) ||
        !num("iat", &claims.iat) || !num("exp", &claims.exp) || claims.sub.empty()) {
        *reason = "malformed payload";
        return std::nullopt;
    }
    if (claims.iss != kIdTokenIssuer) {
        *reason = "unknown issuer";
        return std::nullopt;
    }
    // A token is already expired in the second exp names: issued at 1000 for 60 seconds, it holds
    // through 1059.
    if (claims.exp <= UnixNow()) {
        *reason = "token expired";
        return std::nullopt;
    }
    return claims;
}

}  // namespace hosted
