/*
 * Issues and verifies signed tokens with a secret key kept in a file of the data folder. Both
 * directions go through LoadOrCreateKey, which reads the key or makes it on first use. Issuing
 * encodes the JSON payload and appends a MAC of the encoded text; verifying checks the shape, then
 * the MAC, and only then reads the claims. The key's stack copies are wiped with sodium_memzero
 * once they have been used.
 */
#include "sdk/backend/IdToken.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace sdk::backend {

namespace {

constexpr const char* kKeyFileName = "identity.key";
using Key = std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES>;

// Loops because read may return fewer bytes than asked for. End of file also counts as success,
// with *got below size, so the caller has to check the count.
bool ReadAll(int fd, unsigned char* out, std::size_t size, std::size_t* got) {
    *got = 0;
    while (*got < size) {
        ssize_t n = ::read(fd, out + *got, size - *got);
        // A signal interrupted the call before it moved any bytes, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadKey(const std::string& path, Key* key, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot open the identity key: ") + std::strerror(errno);
        return false;
    }
    // One byte more than the key, so a longer file is noticed.
    unsigned char buffer[crypto_auth_hmacsha256_KEYBYTES + 1];
    std::size_t got = 0;
    bool ok = ReadAll(fd, buffer, sizeof buffer, &got);
    ::close(fd);
    // A 32-byte file gives got = 32 and passes; a shorter one gives less, and a longer one fills
    // the buffer with 33.
    if (!ok || got != key->size()) {
        sodium_memzero(buffer, sizeof buffer);
        *error = "the identity key file is damaged (it must hold exactly 32 bytes)";
        return false;
    }
    std::memcpy(key->data(), buffer, key->size());
    sodium_memzero(buffer, sizeof buffer);
    return true;
}

// Makes the key file at most once per data folder, also when several processes race: the key is
// written whole to a private temporary file and then linked into place, so a reader sees either
// no key file or a complete one.
bool LoadOrCreateKey(const std::string& dataDir, Key* key, std::string* error) {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) {
        *error = "libsodium failed to start";
        return false;
    }
    if (dataDir.empty()) {
        *error = "no data folder";
        return false;
    }
    const std::string dir = detail::BackendDir(dataDir);
    const std::string path = dir + "/" + kKeyFileName;
    // An existing key file is never replaced, not even a damaged one: ReadKey then reports the
    // error, because a new key would invalidate every token signed with the old one.
    if (::access(path.c_str(), F_OK) == 0) return ReadKey(path, key, error);

    // The temporary file sits in the same folder because a hard link can't cross file systems.
    // mkstemp overwrites the six X characters in place, so temp holds the real name afterwards.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = std::string("cannot create the identity key: ") + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    Key fresh;
    randombytes_buf(fresh.data(), fresh.size());
    // The bytes are flushed to disk before the link gives them their final name, so that a power
    // loss can't leave the name pointing at an incomplete key.
    bool written = WriteAll(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // Unlike rename, link fails with EEXIST when the target exists, so a key made meanwhile by
    // another process is kept.
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    // Saved here because the unlink below may change errno.
    int linkErrno = errno;
    ::unlink(temp.c_str());
    if (linked) {
        *key = fresh;
        sodium_memzero(fresh.data(), fresh.size());
        return true;
    }
    sodium_memzero(fresh.data(), fresh.size());
    if (written && linkErrno == EEXIST) return ReadKey(path, key, error);  // someone else won
    *error = std::string("cannot store the identity key: ") + std::strerror(linkErrno);
    return false;
}

// Returns the MAC in encoded form: 32 bytes become 43 characters.
std::string Mac(const Key& key, const std::string& text) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           key.data());
    return detail::Base64UrlEncode(mac, sizeof mac);
}

}  // namespace

namespace detail {

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Base64UrlEncode(const unsigned char* data, std::size_t size) {
    // The length macro counts the terminating zero, so 32 input bytes reserve 44 characters; the
    // resize below cuts the string back to the 43 real ones.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> Base64UrlDecode(const std::string& text) {
    // Decoded data is never longer than its base64 text, so the text's size is enough room.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character outside the alphabet and still
    // reports success. Comparing end with the end of the text is what rejects trailing junk.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string RandomId(std::size_t bytes) {
    // Without a working libsodium the result is an empty string, which callers can tell from a
    // real id.
    if (sodium_init() < 0) return {};
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Base64UrlEncode(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string BackendDir(const std::string& dataDir) {
    std::string dir = dataDir + "/backend";
    std::error_code ec;
    // The error_code overload doesn't throw; if the folder can't be made, LoadOrCreateKey fails
    // later, when it creates its temporary file there.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace detail

std::string IssueIdToken(const std::string& dataDir, const std::string& sub,
                         const std::string& email, std::int64_t ttlSeconds) {
    Key key;
    std::string error;
    if (!LoadOrCreateKey(dataDir, &key, &error)) {
        engine::Log::Error("[IdToken] cannot issue a token: " + error);
        return {};
    }
    const std::int64_t now = detail::UnixNow();
    // With now = 1000 and ttlSeconds = 3600, iat is 1000 and exp is 4600.
    nlohmann::ordered_json payload = {{"iss", kIdTokenIssuer},
                                      {"sub", sub},
                                      {"email", email},
                                      {"iat", now},
                                      {"exp", now + ttlSeconds}};
    const std::string text = payload.dump();
    const std::string body =
        detail::Base64UrlEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The MAC covers the encoded body rather than the JSON, so verifying needs no identical
    // re-serialization of the payload.
    std::string token = body + "." + Mac(key, body);
    sodium_memzero(key.data(), key.size());
    return token;
}

std::optional<IdTokenClaims> VerifyIdToken(const std::string& dataDir, const std::string& token,
                                           std::string* error) {
    std::string ignored;
    std::string& reason = error ? *error : ignored;
    const auto dot = token.find('.');
    // Exactly one dot is allowed: "a.b" goes on, while "ab" and "a.b.c" are refused.
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) {
        reason = "malformed token";
        return std::nullopt;
    }
    const std::string body = token.substr(0, dot);
    const auto mac = detail::Base64UrlDecode(token.substr(dot + 1));
    // The size must be checked here, because the verify call below takes only a pointer and always
    // reads 32 bytes from it.
    if (body.empty() || !mac || mac->size() != crypto_auth_hmacsha256_BYTES) {
        reason = "malformed token";
        return std::nullopt;
    }
    Key key;
    if (!LoadOrCreateKey(dataDir, &key, &reason)) return std::nullopt;
    // libsodium compares in constant time, so the duration doesn't tell how many bytes of the MAC
    // matched.
    const int verified = crypto_auth_hmacsha256_verify(
        reinterpret_cast<const unsigned char*>(mac->data()),
        reinterpret_cast<const unsigned char*>(body.data()), body.size(), key.data());
    sodium_memzero(key.data(), key.size());
    if (verified != 0) {
        reason = "bad signature";
        return std::nullopt;
    }

    const auto text = detail::Base64UrlDecode(body);
    // A failed decode and a failed parse both end as a discarded value, which is not an object, so
    // the one check below covers both.
    nlohmann::json payload = text ? nlohmann::json::parse(*text, nullptr, false)
                                  : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!payload.is_object()) {
        reason = "malformed payload";
        return std::nullopt;
    }
    IdTokenClaims claims;
    auto str = [&](const char* name, std::string* out) {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_string()) return false;
        *out = it->get<std::string>();
        return true;
    };
    // Accepts whole JSON numbers only; 1.5 or "12" makes the payload malformed.
    auto num = [&](const char* name, std::int64_t* out) {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_number_integer()) return false;
        *out = it->get<std::int64_t>();
        return true;
    };
    // All five claims must be present with the right type. An empty email passes, an empty sub
    // does not.
    if (!str("iss", &claims.iss) || !str("sub", &claims.sub) || !str("email", &claims.email) ||
        !num("iat", &claims.iat) || !num("exp", &claims.exp) || claims.sub.empty()) {
        reason = "malformed payload";
        return std::nullopt;
    }
    if (claims.iss != kIdTokenIssuer) {
        reason = "unknown issuer";
        return std::nullopt;
    }
    // The expiry second itself is already too late: a token with exp = 1000 passes at 999 and
    // fails at 1000.
    if (claims.exp <= detail::UnixNow()) {
        reason = "token expired";
        return std::nullopt;
    }
    return claims;
}

}  // namespace sdk::backend
