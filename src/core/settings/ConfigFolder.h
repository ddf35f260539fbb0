#pragma once
// Where the settings and language files live:
//  1. $ORVIX_HOME/Config when ORVIX_HOME is set (tests, portable use);
//  2. else <program folder>/Config when it exists and is writable;
//  3. else $XDG_CONFIG_HOME/Orvix (default ~/.config/Orvix) for VeskSet.ini, with VeskLang.ini
//     from <program folder>/Config when present, else from the installed data folder.
// A missing settings file starts as a copy of the shipped Config/VeskSet.ini: in 3 when the path
// is first asked for, in 1 when the first setting is written (until then the settings are read
// from the shipped file, so a run that only reads writes nothing).
#include <filesystem>

namespace orvix {

std::filesystem::path SettingsFilePath();
// Copies the shipped settings to `target` when nothing is there yet; the copy appears whole or not
// at all, and never over a file another run made first.
void SeedFromShippedDefaults(const std::filesystem::path& target);
std::filesystem::path LanguageFilePath();

// Overrides the program folder (tests). An empty path restores the real one.
void SetModuleDirectoryForTesting(const std::filesystem::path& folder);

}  // namespace orvix
