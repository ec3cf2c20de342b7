#pragma once
// The player's data folder is private: the folder and every folder in it 0700, every file in
// it 0600. New files get that from the process's file-creation mask (set once at start); what
// an earlier version left readable to others is tightened when the game starts.
#include <filesystem>
#include <string>

namespace engine {

// Makes every file and folder the process creates from now on private to its owner.
void UsePrivateFileMode();

// Creates `folder` (and its parents) when missing and tightens it and everything in it as above;
// symbolic links are left alone. False, with `error`, when the folder can't be created.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string* error);

}  // namespace engine
