#pragma once
// Where the settings and language files live:
//  1. $ORVIX_HOME/Config when ORVIX_HOME is set (tests, portable use);
//  2. else <program folder>/Config when it exists and is writable;
//  3. else $XDG_CONFIG_HOME/Orvix (default ~/.config/Orvix) for VeskSet.ini, with VeskLang.ini
//     from <program folder>/Config when present, else from the installed data folder.
// A settings file that is missing in 1 or 3 is first copied from the shipped Config/VeskSet.ini.
#include <filesystem>

namespace orvix {

std::filesystem::path SettingsFilePath();
std::filesystem::path LanguageFilePath();

// Overrides the program folder (tests). An empty path restores the real one.
void SetModuleDirectoryForTesting(const std::filesystem::path& folder);

}  // namespace orvix
