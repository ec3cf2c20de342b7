#pragma once
// Shared pieces of the preference-store tests: a temporary data folder removed afterwards,
// captured diagnostics, and the key texts the tests seal with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/prefs/EncryptedPrefs.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using test_support::TempDir;

using LogCapture = test_support::LogCapture;

inline const engine::EncryptedPrefs::KeyTexts kTestKeys{"k1A8xQ2z", "Pw0rLm7c", "tY5vBn3e",
                                                        "Hs9dKj4u", "Zc6fGq1o"};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
