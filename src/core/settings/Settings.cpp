/*
 * Reads and writes settings and language texts through one PrivateProfile per file path, kept for
 * the whole process. Reads use the settings file, or the shipped defaults while no settings file
 * exists; a write first seeds the file from those defaults, then changes it. The rest are small
 * pure helpers for language names, country codes and folder picker paths.
 */
#include "core/settings/Settings.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/settings/ConfigFolder.h"
#include "core/settings/PrivateProfile.h"
#include "core/settings/ProgramFiles.h"

namespace orvix {

namespace {

constexpr const char* kSettingSection = "Setting";

// One profile object per file, so each keeps its parsed copy between calls.
PrivateProfile& ProfileFor(const std::filesystem::path& path) {
    static std::mutex mutex;
    // Entries are never removed, so returned references stay valid; this mutex guards only the
    // map, each profile locks itself.
    static std::map<std::filesystem::path, std::unique_ptr<PrivateProfile>> profiles;
    std::lock_guard lock(mutex);
    auto& slot = profiles[path];
    if (!slot) {
        slot = std::make_unique<PrivateProfile>(path);
    }
    return *slot;
}

std::string ExpandLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by 'n' becomes a line feed: "a\nb" as typed in the file turns
        // into two lines; a lone trailing backslash stays.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Where settings are read from: the settings file, or the shipped defaults while there is none.
PrivateProfile& SettingsToRead() {
    const auto path = SettingsFilePath();
    std::error_code ec;
    // A dangling link counts as a settings file here, so reads go to it and the defaults are not
    // used.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        if (auto shipped = FindProgramDataFile("Config/VeskSet.ini"); !shipped.empty()) {
            return ProfileFor(shipped);
        }
    }
    return ProfileFor(path);
}

}  // namespace

int LanguageFromSetting(std::string_view value) {
    if (value == "Simplified" || value == "0") {
        return kSimplified;
    }
    if (value == "Traditional" || value == "1") {
        return kTraditional;
    }
    if (value == "Arabic" || value == "3") {
        return kArabic;
    }
    // "English", "2" and any unrecognised text all give English.
    return kEnglish;
}

const char* LanguageSection(int language) {
    switch (language) {
        case kTraditional:
            return "Traditional";
        case kEnglish:
            return "English";
        case kArabic:
            return "Arabic";
        default:
            return "Simplified";
    }
}

std::string GetLangString(int id) {
    char key[16];
    // Id 7 gives key "0007"; 16 bytes hold any int with its terminator.
    std::snprintf(key, sizeof key, "%04d", id);
    return ExpandLineFeeds(
        ProfileFor(LanguageFilePath()).GetString(LanguageSection(CurrentLanguage()), key));
}

std::string GetSettingString(std::string_view key) {
    return ExpandLineFeeds(SettingsToRead().GetString(kSettingSection, key));
}

int GetSettingInt(std::string_view key) {
    // -1 only for a missing or empty key; text that is no number reads as 0.
    return SettingsToRead().GetInt(kSettingSection, key, -1);
}

void WriteSettingString(std::string_view key, std::string_view value) {
    const auto path = SettingsFilePath();
    // The first write starts from the shipped settings, never from an empty file.
    SeedFromShippedDefaults(path);
    ProfileFor(path).WriteString(kSettingSection, key, value);
}

void WriteSettingInt(std::string_view key, int value) {
    WriteSettingString(key, std::to_string(value));
}

std::optional<int> CountryCodeFromText(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        // Empty or blank text gives 0, meaning exact comparison, not nothing.
        return 0;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    // "+44" gives 44; "+" alone or "1234" gives nothing, so a code never exceeds 999.
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int code = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        code = code * 10 + (c - '0');
    }
    return code;
}

std::optional<int> GetCountryCodeSetting() {
    return CountryCodeFromText(GetSettingString("CountryCode"));
}

std::string FolderPickerStartPath(std::string_view initial) {
    std::string path(initial);
    // Size above one keeps "/" intact; "/home/u/" becomes "/home/u".
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

std::string FolderPickerResult(std::string_view chosen) {
    std::string path(chosen);
    // An empty choice stays empty; "/home/u" becomes "/home/u/".
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path.push_back('/');
    }
    return path;
}

}  // namespace orvix
