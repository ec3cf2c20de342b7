#include "backend/core/Crypto.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace hosted {

namespace {

bool ReadAll(int fd, unsigned char* out, std::size_t size, std::size_t* got) {
    *got = 0;
    while (*got < size) {
        ssize_t n = ::read(fd, out + *got, size - *got);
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

bool ReadKey(const std::string& path, SecretKey* key, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open the key " + path + ": " + std::strerror(errno);
        return false;
    }
    // One byte more than the key, so a longer file is noticed.
    unsigned char buffer[sizeof(SecretKey) + 1];
    std::size_t got = 0;
    bool ok = ReadAll(fd, buffer, sizeof buffer, &got);
    ::close(fd);
    if (!ok || got != key->size()) {
        sodium_memzero(buffer, sizeof buffer);
        *error = "the key file " + path + " is damaged (it must hold exactly 32 bytes)";
        return false;
    }
    std::memcpy(key->data(), buffer, key->size());
    sodium_memzero(buffer, sizeof buffer);
    return true;
}

}  // namespace

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Base64UrlEncode(const unsigned char* data, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> Base64UrlDecode(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string RandomId(std::size_t bytes) {
    if (sodium_init() < 0) return {};
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Base64UrlEncode(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

bool LoadOrCreateKey(const std::string& path, SecretKey* key, std::string* error) {
    if (sodium_init() < 0) {
        *error = "libsodium failed to start";
        return false;
    }
    if (::access(path.c_str(), F_OK) == 0) return ReadKey(path, key, error);

    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = "cannot create the key " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    SecretKey fresh;
    randombytes_buf(fresh.data(), fresh.size());
    bool written = WriteAll(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    int linkErrno = errno;
    ::unlink(temp.c_str());
    if (linked) {
        *key = fresh;
        sodium_memzero(fresh.data(), fresh.size());
        return true;
    }
    sodium_memzero(fresh.data(), fresh.size());
    if (written && linkErrno == EEXIST) return ReadKey(path, key, error);  // someone else won
    *error = "cannot store the key " + path + ": " + std::strerror(linkErrno);
    return false;
}

std::string Mac(const SecretKey& key, const std::string& text) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                           key.data());
    return Base64UrlEncode(mac, sizeof mac);
}

bool MacMatches(const SecretKey& key, const std::string& text, const std::string& mac) {
    const auto raw = Base64UrlDecode(mac);
    if (!raw || raw->size() != crypto_auth_hmacsha256_BYTES) return false;
    return crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(raw->data()),
                                         reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size(), key.data()) == 0;
}

std::string SignPayload(const SecretKey& key, const std::string& payloadJson) {
    const std::string body = Base64UrlEncode(
        reinterpret_cast<const unsigned char*>(payloadJson.data()), payloadJson.size());
    return body + "." + Mac(key, body);
}

std::optional<std::string> VerifySigned(const SecretKey& key, const std::string& token,
                                        std::string* reason) {
    const auto dot = token.find('.');
    if (dot == std::string::npos || dot == 0 || token.find('.', dot + 1) != std::string::npos) {
        *reason = "malformed token";
        return std::nullopt;
    }
    const std::string body = token.substr(0, dot);
    const auto raw = Base64UrlDecode(token.substr(dot + 1));
    if (!raw || raw->size() != crypto_auth_hmacsha256_BYTES) {
        *reason = "malformed token";
        return std::nullopt;
    }
    if (!MacMatches(key, body, token.substr(dot + 1))) {
        *reason = "bad signature";
        return std::nullopt;
    }
    auto text = Base64UrlDecode(body);
    if (!text) {
        *reason = "malformed payload";
        return std::nullopt;
    }
    return text;
}

}  // namespace hosted
