/*
 * Issues and checks id tokens with a key kept in a file of the data folder. Both directions refuse
 * an empty folder name, load or create the key, leave the token work to the hosted helpers and
 * wipe the key before returning. Failure shows as an empty string when issuing and as an empty
 * optional when verifying.
 */
#include "sdk/backend/IdToken.h"

#include <sodium.h>

#include <filesystem>

#include "engine/Log.h"

namespace sdk::backend {

namespace detail {

std::string BackendDir(const std::string& dataDir) {
    std::string dir = dataDir + "/backend";
    std::error_code ec;
    // The error code overload doesn't throw, and the path is returned even if the folder could not
    // be made.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string IdentityKeyPath(const std::string& dataDir) {
    return BackendDir(dataDir) + "/" + kIdentityKeyFileName;
}

}  // namespace detail

std::string IssueIdToken(const std::string& dataDir, const std::string& sub,
                         const std::string& email, std::int64_t ttlSeconds) {
    hosted::SecretKey key;
    std::string error;
    // Tested first, since an empty name would turn the key path into one under the root folder.
    if (dataDir.empty() ||
        !hosted::LoadOrCreateKey(detail::IdentityKeyPath(dataDir), &key, &error)) {
        engine::Log::Error("[IdToken] cannot issue a token: " +
                           (dataDir.empty() ? std::string("no data folder") : error));
        return {};
    }
    std::string token = hosted::IssueProviderToken(key, sub, email, ttlSeconds);
    // Unlike a plain memset, this wipe is not optimised away when the key is not read again.
    sodium_memzero(key.data(), key.size());
    return token;
}

std::optional<IdTokenClaims> VerifyIdToken(const std::string& dataDir, const std::string& token,
                                           std::string* error) {
    std::string ignored;
    std::string& reason = error ? *error : ignored;
    if (dataDir.empty()) {
        reason = "no data folder";
        return std::nullopt;
    }
    // A malformed token is refused before the key file is touched (or made).
    if (token.find('.') == std::string::npos) {
        reason = "malformed token";
        return std::nullopt;
    }
    hosted::SecretKey key;
    if (!hosted::LoadOrCreateKey(detail::IdentityKeyPath(dataDir), &key, &reason))
        return std::nullopt;
    auto claims = hosted::VerifyProviderToken(key, token, &reason);
    sodium_memzero(key.data(), key.size());
    return claims;
}

}  // namespace sdk::backend
