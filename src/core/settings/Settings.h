#pragma once
// Settings and language texts of the program: `VeskSet.ini` (section "Setting") and `VeskLang.ini`
// (one section per language, keys "%04d") in the config folder. Callable from any thread.
// All texts are UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/Language.h"

namespace orvix {

// Folder of the running program, without a trailing separator.
std::string GetModuleDirectory();

// Text number `id` in CurrentLanguage() (a value outside 0..3 reads "Simplified"); "\n" in the
// file becomes a line feed; "" when missing.
std::string GetLangString(int id);

std::string GetSettingString(std::string_view key);  // "" when missing; "\n" becomes a line feed
int GetSettingInt(std::string_view key);             // -1 when missing
void WriteSettingString(std::string_view key, std::string_view value);
void WriteSettingInt(std::string_view key, int value);

// "Simplified"/"0" -> 0, "Traditional"/"1" -> 1, "English"/"2" -> 2, "Arabic"/"3" -> 3, else 2.
int LanguageFromSetting(std::string_view value);
// Section name of a language; "Simplified" for values outside 0..3.
const char* LanguageSection(int language);

// The calling code of the recorder's line ("CountryCode": "86", "+44"), which makes caller names
// match numbers written in other forms; 0 when empty (exact comparison), nothing when the value is
// not one to three digits.
std::optional<int> CountryCodeFromText(std::string_view text);
std::optional<int> GetCountryCodeSetting();

// Rules of the folder picker: the start folder loses a trailing separator, a chosen folder gains
// one.
std::string FolderPickerStartPath(std::string_view initial);
std::string FolderPickerResult(std::string_view chosen);

}  // namespace orvix
