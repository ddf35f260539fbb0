/*
 * Finds the settings and language files and seeds a missing settings file from the shipped one.
 * SettingsFilePath() tries $ORVIX_HOME, then a writable Config folder beside the program (whose
 * folder the test override can replace), then the user's config folder, where it runs the seeding
 * once per process. LanguageFilePath() returns the first candidate that exists and needs no write
 * access.
 */
#include "core/settings/ConfigFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/platform/File.h"
#include "core/settings/ProgramFiles.h"
#include "core/settings/Settings.h"

namespace orvix {

namespace {

std::mutex gModuleMutex;
std::filesystem::path gModuleOverride;

std::filesystem::path RealModuleDirectory() {
    std::error_code ec;
    // /proc/self/exe links to the running executable; if it cannot be read, the current working
    // directory stands in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path(ec);
    }
    return exe.parent_path();
}

std::filesystem::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::filesystem::path(v) : std::filesystem::path();
}

bool IsWritableFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) && ::access(p.c_str(), W_OK) == 0;
}

std::filesystem::path UserConfigFolder() {
    auto xdg = EnvPath("XDG_CONFIG_HOME");
    if (xdg.empty()) {
        auto home = EnvPath("HOME");
        // With HOME=/home/u and no XDG_CONFIG_HOME this gives /home/u/.config/Orvix; with neither
        // set, the temp folder.
        xdg = home.empty() ? std::filesystem::temp_directory_path() : home / ".config";
    }
    return xdg / "Orvix";
}

}  // namespace

void SeedFromShippedDefaults(const std::filesystem::path& target) {
    std::error_code ec;
    // symlink_status counts even a dangling link as present, so it is left alone rather than
    // replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
        return;
    }
    const auto source = FindProgramDataFile("Config/VeskSet.ini");
    std::string bytes;
    if (source.empty() || !ReadWholeFile(source, bytes)) {
        return;
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path staged = target;
    // The process id keeps staging files of runs seeding at once apart.
    staged += ".seed-" + std::to_string(::getpid());
    if (WriteFileAtomically(staged, bytes)) {
        // A hard link cannot replace an existing name, so a file another run placed first
        // survives; the staged name goes either way.
        std::filesystem::create_hard_link(staged, target, ec);  // fails when one is there
    }
    std::filesystem::remove(staged, ec);
}

void SetModuleDirectoryForTesting(const std::filesystem::path& folder) {
    std::lock_guard lock(gModuleMutex);
    gModuleOverride = folder;
}

std::string GetModuleDirectory() {
    {
        std::lock_guard lock(gModuleMutex);
        if (!gModuleOverride.empty()) {
            return gModuleOverride.string();
        }
    }
    // Resolved once per process; the override is still checked on every call before it.
    static const std::filesystem::path real = RealModuleDirectory();
    return real.string();
}

std::filesystem::path SettingsFilePath() {
    auto home = EnvPath("ORVIX_HOME");
    if (!home.empty()) {
        return home / "Config/VeskSet.ini";
    }
    auto beside = std::filesystem::path(GetModuleDirectory()) / "Config";
    if (IsWritableFolder(beside)) {
        return beside / "VeskSet.ini";
    }
    auto user = UserConfigFolder() / "VeskSet.ini";
    static std::once_flag seeded;
    // Only the first call that reaches this branch seeds; a file deleted later is not recreated
    // here.
    std::call_once(seeded, [&] { SeedFromShippedDefaults(user); });
    return user;
}

std::filesystem::path LanguageFilePath() {
    std::vector<std::filesystem::path> candidates;
    auto home = EnvPath("ORVIX_HOME");
    if (!home.empty()) {
        candidates.push_back(home / "Config/VeskLang.ini");
    }
    for (const auto& folder : ProgramDataFolders()) {
        candidates.push_back(folder / "Config/VeskLang.ini");
    }
    std::error_code ec;
    for (const auto& c : candidates) {
        if (std::filesystem::exists(c, ec)) {
            return c;
        }
    }
    // Never empty, as ProgramDataFolders() always yields three folders; the result may name a file
    // that does not exist.
    return candidates.front();
}

}  // namespace orvix
