#pragma once
// Small primitives the hosted side shares: the wall clock of tokens, URL-safe base64, random ids,
// and secret keys kept in 0600 files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hosted {

// Unix seconds of the system clock; tokens carry wall-clock times.
std::int64_t UnixNow();
std::string Base64UrlEncode(const unsigned char* data, std::size_t size);
std::optional<std::string> Base64UrlDecode(const std::string& text);
// A random id of `bytes` random bytes in URL-safe base64: a valid tree path segment.
std::string RandomId(std::size_t bytes);

// A 32-byte HMAC-SHA-256 key.
using SecretKey = std::array<unsigned char, 32>;

// Reads the key at path, making it from random bytes first when the file is missing. Several
// processes may race: the key is written whole to a private temporary file (mode 0600) and then
// linked into place, so a reader sees either no key file or a complete one. False, with the
// reason in *error, when the file can't be made or holds anything but exactly 32 bytes.
bool LoadOrCreateKey(const std::string& path, SecretKey* key, std::string* error);

// base64url(HMAC-SHA-256(key, text)).
std::string Mac(const SecretKey& key, const std::string& text);
// Constant-time check of a Mac.
bool MacMatches(const SecretKey& key, const std::string& text, const std::string& mac);

// "<base64url payload JSON>.<Mac of that text>".
std::string SignPayload(const SecretKey& key, const std::string& payloadJson);
// The payload text of a token whose signature holds; none with the reason otherwise.
std::optional<std::string> VerifySigned(const SecretKey& key, const std::string& token,
                                        std::string* reason);

}  // namespace hosted
