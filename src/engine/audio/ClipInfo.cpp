#include "engine/audio/ClipInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assets/AudioClip.h"

namespace engine {

namespace {

using Bytes = std::vector<unsigned char>;

std::uint64_t ReadLE(const Bytes& b, std::size_t at, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool HasTag(const Bytes& b, std::size_t at, const char* tag) {
    std::size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// RIFF chunks: "fmt " gives the byte rate, "data" the size of the samples (cut to what the
// file really holds, as streaming writers leave a placeholder size).
double WavLength(const Bytes& b) {
    std::uint64_t byteRate = 0, dataSize = 0;
    bool haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::uint64_t size = ReadLE(b, pos + 4, 4);
        std::size_t body = pos + 8;
        if (HasTag(b, pos, "fmt ") && size >= 16 && body + 16 <= b.size()) {
            byteRate = ReadLE(b, body + 8, 4);
        } else if (HasTag(b, pos, "data")) {
            dataSize = std::min<std::uint64_t>(size, b.size() - body);
            haveData = true;
        }
        if (haveData && byteRate) break;
        pos = body + static_cast<std::size_t>(size + (size & 1));
        if (pos < body) break;  // size wrapped around
    }
    return (haveData && byteRate) ? static_cast<double>(dataSize) / static_cast<double>(byteRate)
                                  : 0.0;
}

// Samples per second of the first logical stream (Vorbis or Opus identification header) and
// the samples to skip at its start (Opus pre-skip).
bool OggRate(const Bytes& b, double* rate, double* skip) {
    if (b.size() < 28) return false;
    std::size_t segments = b[26];
    std::size_t packet = 27 + segments;
    if (HasTag(b, packet, "\x01vorbis") && packet + 16 <= b.size()) {
        *rate = static_cast<double>(ReadLE(b, packet + 12, 4));
        *skip = 0;
        return *rate > 0;
    }
    if (HasTag(b, packet, "OpusHead") && packet + 12 <= b.size()) {
        *rate = 48000.0;  // Opus positions always count 48 kHz samples
        *skip = static_cast<double>(ReadLE(b, packet + 10, 2));
        return true;
    }
    return false;
}

double OggLength(const Bytes& b) {
    double rate = 0, skip = 0;
    if (!OggRate(b, &rate, &skip) || b.size() < 27) return 0.0;
    // The last page that ends a packet carries the stream's total sample count.
    for (std::size_t at = b.size() - 27 + 1; at-- > 0;) {
        if (!HasTag(b, at, "OggS") || b[at + 4] != 0) continue;
        std::uint64_t granule = ReadLE(b, at + 6, 8);
        if (granule == ~std::uint64_t{0}) continue;
        double samples = static_cast<double>(granule) - skip;
        return samples > 0 ? samples / rate : 0.0;
    }
    return 0.0;
}

}  // namespace

double ClipLengthSeconds(const AudioClip& clip) {
    const Bytes& b = clip.Bytes();
    if (HasTag(b, 0, "RIFF") && HasTag(b, 8, "WAVE")) return WavLength(b);
    if (HasTag(b, 0, "OggS")) return OggLength(b);
    return 0.0;
}

std::string ClipDisplayName(const AudioClip& clip) {
    const std::string& name = clip.name();
    std::size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

}  // namespace engine
