/*
 * Checks the clip length read from file headers and the short names shown for clips, then applies
 * both the header and the mixer to the committed sounds. The WAV and Ogg bytes are built in
 * memory, so each test can damage one field and know exactly which length should result. The last
 * test compares the header's length with what the mixer decodes, when a mixer can be opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/ClipInfo.h"

using namespace engine;
using Bytes = std::vector<unsigned char>;

namespace {

// Overwrites n bytes in place, lowest first: 22050 is 0x5622 and is stored as 22 56 00 00. The
// buffer must already reach at + n, as nothing here grows it.
void PutLE(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// An Ogg page: 27-byte header, one segment holding `packet`.
Bytes OggPage(std::uint64_t granule, const Bytes& packet) {
    // The 28th byte is the segment table's single entry. It holds the packet size, so packets must
    // stay under 255 bytes, the value that marks a packet as continued. Fields not set here, the
    // checksum among them, stay zero.
    Bytes page(28 + packet.size(), 0);
    page[0] = 'O', page[1] = 'g', page[2] = 'g', page[3] = 'S';
    PutLE(page, 6, granule, 8);
    page[26] = 1;
    page[27] = static_cast<unsigned char>(packet.size());
    for (std::size_t i = 0; i < packet.size(); ++i) page[28 + i] = packet[i];
    return page;
}

Bytes Join(std::vector<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        for (unsigned char c : p) out.push_back(c);
    return out;
}

// Just the start of a Vorbis identification header: type, name, version, one channel, then the
// rate at byte 12. It stops there, as the length needs no more.
Bytes VorbisId(std::uint32_t rate) {
    Bytes p = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1, 0, 0, 0, 0};
    PutLE(p, 12, rate, 4);
    return p;
}

double Length(Bytes bytes) {
    return ClipLengthSeconds(AudioClip(std::move(bytes), "x"));
}

}  // namespace

TEST(ClipInfo, LengthFromTheHeader) {
    EXPECT_DOUBLE_EQ(Length(MakeWav(0.5)), 0.5);
    EXPECT_DOUBLE_EQ(Length(MakeWav(2.0, 22050, 2, 16)), 2.0);
    EXPECT_DOUBLE_EQ(Length(MakeWav(0.25, 8000, 1, 8)), 0.25);

    // An odd-sized chunk before the samples is padded to an even size.
    Bytes wav = MakeWav(1.0);
    // Byte 36 is where the data chunk begins. The inserted chunk declares 3 bytes but takes up 4,
    // so a reader that ignored the padding would look for "data" one byte early.
    Bytes padded = Join({Bytes(wav.begin(), wav.begin() + 36),
                         {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0},
                         Bytes(wav.begin() + 36, wav.end())});
    EXPECT_DOUBLE_EQ(Length(padded), 1.0);

    // A streaming writer's placeholder size counts only the bytes that are there.
    Bytes streamed = MakeWav(1.0);
    // Byte 40 holds the data chunk's size.
    PutLE(streamed, 40, 0xFFFFFFFFu, 4);
    EXPECT_DOUBLE_EQ(Length(streamed), 1.0);
    Bytes cut = MakeWav(1.0);
    // The header still promises 88200 bytes, but 44100 follow it: half a second at 16-bit mono.
    cut.resize(44 + 44100);
    EXPECT_DOUBLE_EQ(Length(cut), 0.5);

    // Ogg: the last page that ends a packet holds the sample count.
    Bytes ogg = Join({OggPage(0, VorbisId(22050)), OggPage(33075, {1, 2, 3}),
                      OggPage(~std::uint64_t{0}, {4, 5})});
    // 33075 samples / 22050 per second = 1.5 s. The final page's position is all ones, meaning no
    // packet ends there, so the page before it counts.
    EXPECT_DOUBLE_EQ(Length(ogg), 1.5);

    // Thirty bytes end inside the format chunk. Input that is empty, cut off or without a Vorbis
    // header has length 0.
    Bytes truncatedHeader = MakeWav(1.0);
    truncatedHeader.resize(30);
    for (Bytes bad : {Bytes{}, Bytes{'R', 'I', 'F', 'F'}, truncatedHeader, OggPage(0, {9, 9})})
        EXPECT_EQ(Length(bad), 0.0);
}

TEST(ClipInfo, DisplayNameDropsFoldersAndExtension) {
    // Both kinds of slash separate folders, only the last extension goes, and a leading dot does
    // not start one.
    const std::pair<const char*, const char*> cases[] = {
        {"Sound/BGM1", "BGM1"},     {"/work/assets/Sound/ball_pop.wav", "ball_pop"},
        {"coin.v2.ogg", "coin.v2"}, {"C:\\sounds\\click.wav", "click"},
        {".hidden", ".hidden"},
    };
    for (auto [name, shown] : cases) EXPECT_EQ(ClipDisplayName(AudioClip({}, name)), shown) << name;
}

// The committed sounds are all playable and within their budgets: effects under a second,
// music loops at most eight seconds.
TEST(ClipInfo, GeneratedSoundsDecodeAndFitTheirBudgets) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(GAME_SOURCE_DIR) / "assets" / "Sound";
    ASSERT_TRUE(fs::is_directory(folder));
    // This test does not use the audio fixture, so it picks the dummy driver itself, before the
    // mixer opens. A driver already set is kept.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool mixer = AudioSystem::Open();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (mixer) Mix_QuerySpec(&rate, &format, &channels);
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        found.insert(entry.path().stem().string());
        std::string error;
        auto clip = AudioClip::FromFile(entry.path().string(), &error);
        ASSERT_TRUE(clip) << entry.path() << ": " << error;
        bool music = entry.path().stem().string().rfind("BGM", 0) == 0;
        double length = ClipLengthSeconds(*clip);
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_GT(length, 0.02);
        EXPECT_LE(length, music ? 8.0 : 1.0);
        if (mixer) {
            // What the mixer decodes lasts as long as the header says.
            Mix_Chunk* chunk = clip->Chunk();
            ASSERT_NE(chunk, nullptr) << Mix_GetError();
            // The chunk is already converted to the opened device's format, so its size is
            // measured with the queried rate, channels and sample width, not the file's. At 44100
            // Hz, stereo, 16-bit that is 176400 bytes per second.
            double bytesPerSecond = rate * channels * (SDL_AUDIO_BITSIZE(format) / 8);
            EXPECT_NEAR(chunk->alen / bytesPerSecond, length, 0.002);
        }
    }
    for (const char* needed :
         {"BGM1", "button_click", "coin_pickup", "ball_pop", "cannon_shot", "level_clear", "fail"})
        EXPECT_TRUE(found.count(needed)) << needed;
}
