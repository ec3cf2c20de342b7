#pragma once
// Id tokens of the sign-in provider stand-in (their format: backend/core/ProviderToken.h). The
// 32-byte key lives in <dataDir>/backend/identity.key (mode 0600), made from random bytes the
// first time anyone issues or verifies a token in that data folder; the provider stand-in and the
// embedded backend share it, so a token issued by one verifies in the other.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/core/Crypto.h"
#include "backend/core/ProviderToken.h"

namespace sdk::backend {

using hosted::IdTokenClaims;
using hosted::kIdTokenIssuer;

inline constexpr const char* kIdentityKeyFileName = "identity.key";

// A signed token for `sub`, valid for ttlSeconds from now (a negative ttl makes an expired one,
// for tests). Empty when the key file can't be read or made; the reason is logged.
std::string IssueIdToken(const std::string& dataDir, const std::string& sub,
                         const std::string& email, std::int64_t ttlSeconds);

// The claims of a token whose signature, issuer and expiry hold; otherwise none, with the
// reason in *error (when given). Never logs the token or the key.
std::optional<IdTokenClaims> VerifyIdToken(const std::string& dataDir, const std::string& token,
                                           std::string* error);

namespace detail {
using hosted::Base64UrlDecode;
using hosted::Base64UrlEncode;
using hosted::RandomId;
using hosted::UnixNow;
// <dataDir>/backend, made when missing.
std::string BackendDir(const std::string& dataDir);
// <dataDir>/backend/identity.key.
std::string IdentityKeyPath(const std::string& dataDir);
}  // namespace detail

}  // namespace sdk::backend
