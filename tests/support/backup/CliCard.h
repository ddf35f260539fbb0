#pragma once
// A card written to disk as the recorder writes it (CallLog.dat and recordings), a backup store
// beside it, and what a backup into that store must leave whatever happened on the way: for the
// command-line backup tests that crash, kill, race and attack the run.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/store/CardLogWriter.h"

namespace orvix::test {

struct CliCardCall {
    CardEntry entry;                       // entry.path is card-relative ("201108\\...")
    std::optional<std::string> recording;  // the file's bytes; no file when unset
};

class CliCard {
public:
    // A card in `folder`/card, a store in `folder`/store, settings in `folder`/home.
    explicit CliCard(std::filesystem::path folder, int devType = 0);

    void Add(const CliCardCall& call);
    // Writes CallLog.dat and the recordings (again, from scratch) and empties the store.
    void Write() const;

    const std::filesystem::path& Card() const { return card_; }
    const std::filesystem::path& Store() const { return store_; }
    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path StoreRoot() const;
    std::filesystem::path CardFile(const std::string& relative) const;

    // orvix-cli backup CARD STORE --drive G [--move] (and `extra`).
    std::vector<std::string> BackupArgs(bool move, std::vector<std::string> extra = {}) const;
    CliResult Backup(bool move, const CliOptions& options = {}) const;

    // Every call exactly once in the month logs, each log record's file in the store (a
    // recording's copy byte for byte, an empty placeholder otherwise), no file in the store
    // without its record; with `moved` no recording left on the card and no call log, else the
    // card as written. Empty when all holds, else what does not.
    std::string Check(bool moved) const;

private:
    std::filesystem::path card_;
    std::filesystem::path store_;
    std::filesystem::path home_;
    int devType_;
    std::vector<CliCardCall> calls_;
};

std::string ReadFileBytes(const std::filesystem::path& path);

// A recording's bytes: a small .wav header and `size` counting bytes from `seed`.
std::string CliRecording(size_t size, int seed);

}  // namespace orvix::test
