#pragma once
// Where the WAV copies of a mail's recordings wait for the mail client: a folder of its own for
// each mail, "mail-XXXXXX" in the user's cache folder ($XDG_CACHE_HOME/orvix, else
// ~/.cache/orvix), both made with mode 0700 so that no one else can put a link or a file there.
// The folder and everything in it go when the object does, unless it was left to the mail client,
// which may read the files long after it was handed them; such folders are removed once a day
// old. Used by one thread at a time.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvix {

// $XDG_CACHE_HOME/orvix when that variable holds an absolute path, else $HOME/.cache/orvix;
// nothing without either. Reads the environment: call it where no one changes it meanwhile.
std::optional<std::filesystem::path> MailCacheFolder();

// How long a mail's folder is kept for its mail client.
inline constexpr std::chrono::hours kMailFolderKeptFor{24};

// Removes the mail folders in `cacheFolder` last written to longer than `age` ago; a folder of a
// mail still being composed is younger. Nothing when `cacheFolder` is a link or not the user's
// own. Returns how many could not be removed.
size_t RemoveOldMailFolders(const std::filesystem::path& cacheFolder,
                            std::chrono::seconds age = kMailFolderKeptFor);

class MailTempFolder {
public:
    MailTempFolder() = default;
    ~MailTempFolder();
    MailTempFolder(const MailTempFolder&) = delete;
    MailTempFolder& operator=(const MailTempFolder&) = delete;

    // Makes `cacheFolder` (0700, refused when it is a link or not the user's own) and a new,
    // uniquely named folder in it. False when either cannot be had.
    bool Create(const std::filesystem::path& cacheFolder);
    bool IsCreated() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }

    // A path in the folder for `name` not handed out before: "name", else "2-name", "3-name", ...
    std::filesystem::path NewFilePath(const std::string& name);

    // Removes the folder and every file in it; true when nothing is left.
    bool Remove();

    // Leaves the folder and its files where they are, for RemoveOldMailFolders() to take later.
    void LeaveToMailClient();

private:
    std::filesystem::path path_;
    std::vector<std::string> names_;
};

}  // namespace orvix
