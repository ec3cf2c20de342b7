#pragma once
// Id tokens of the sign-in provider stand-in, checked by the backend before it trusts a sign-in
// credential. A token is
//     base64url(payload JSON) "." base64url(HMAC-SHA-256 of the base64url payload text)
// with URL-safe base64 without padding. The payload is
//     {"iss":"identity-standin","sub":<stable account id>,"email":<e-mail>,"iat":<unix
//     s>,"exp":<unix s>}
// The 32-byte key lives in <dataDir>/backend/identity.key (mode 0600), made from random bytes
// the first time anyone issues or verifies a token in that data folder; both stand-ins share it,
// so a token issued by one verifies in the other.
#include <cstdint>
#include <optional>
#include <string>

namespace sdk::backend {

inline constexpr const char* kIdTokenIssuer = "identity-standin";

struct IdTokenClaims {
    std::string iss;
    std::string sub;    // the provider's stable account id
    std::string email;  // may be empty
    std::int64_t iat = 0;
    std::int64_t exp = 0;
};

// A signed token for `sub`, valid for ttlSeconds from now (a negative ttl makes an expired one,
// for tests). Empty when the key file can't be read or made; the reason is logged.
std::string IssueIdToken(const std::string& dataDir, const std::string& sub,
                         const std::string& email, std::int64_t ttlSeconds);

// The claims of a token whose signature, issuer and expiry hold; otherwise none, with the
// reason in *error (when given). Never logs the token or the key.
std::optional<IdTokenClaims> VerifyIdToken(const std::string& dataDir, const std::string& token,
                                           std::string* error);

namespace detail {
// Unix seconds of the system clock; tokens carry wall-clock times.
std::int64_t UnixNow();
std::string Base64UrlEncode(const unsigned char* data, std::size_t size);
std::optional<std::string> Base64UrlDecode(const std::string& text);
// A random id of `bytes` random bytes in URL-safe base64: a valid tree path segment.
std::string RandomId(std::size_t bytes);
// <dataDir>/backend, made when missing.
std::string BackendDir(const std::string& dataDir);
}  // namespace detail

}  // namespace sdk::backend
