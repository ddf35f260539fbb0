#pragma once
// A stand-in for `xdg-email`: a script of that name in a folder of its own, to be put first on
// PATH. It records the arguments it was given and, for each --attach, whether the file was there
// and a copy of it, then exits with the status it was made with. While held, it waits before
// recording (a mail client that takes its time).
#include <filesystem>
#include <string>
#include <vector>

namespace orvix::test {

class MailStub {
public:
    // Writes the script into `folder`/bin; its records go to `folder`.
    explicit MailStub(std::filesystem::path folder, int exitStatus = 0);

    const std::filesystem::path& BinFolder() const { return bin_; }
    // A PATH that finds the stub first and the system's tools after it.
    std::string PathValue() const { return bin_.string() + ":/usr/bin:/bin"; }

    bool WasRun() const;
    // The arguments after the program's name, each as given.
    std::vector<std::string> Args() const;

    struct Attachment {
        std::string path;
        bool present = false;  // a regular file when the stub ran
        std::string bytes;     // its content then
    };
    std::vector<Attachment> Attachments() const;

    static std::string ReadFile(const std::filesystem::path& file);

    // While held, the stub waits (up to 20 s) before it records anything and exits.
    void Hold() const;
    void Release() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path bin_;
};

}  // namespace orvix::test
