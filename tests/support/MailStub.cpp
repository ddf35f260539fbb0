/*
 * Writes a shell script named xdg-email whose behaviour is fixed at construction, with the quoted
 * record folder and the exit status written into its text. When run, it waits while a hold file
 * exists, then rewrites args and attachments as NUL-separated lists and copies each attached
 * regular file to copies/<n>. The reading methods parse those records afterwards; Hold and Release
 * only create and delete the hold file.
 */
#include "support/MailStub.h"

#include <fstream>
#include <iterator>

namespace orvix::test {

namespace fs = std::filesystem;

namespace {

std::string QuoteForShell(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

}  // namespace

MailStub::MailStub(fs::path folder, int exitStatus)
    : folder_(std::move(folder)), bin_(folder_ / "bin") {
    fs::create_directories(bin_);
    fs::create_directories(folder_ / "copies");
    const std::string out = QuoteForShell(folder_.string());
    std::ofstream script(bin_ / "xdg-email");
    // The wait gives up after 400 rounds of 0.05 s. If the record folder is gone, the script exits
    // 1 without writing anything. Each argument is written NUL-terminated so spaces and newlines
    // survive, and a symlink counts as missing.
    script << "#!/bin/sh\n"
           << "out=" << out << "\n"
           << "n=0\n"
           << "while [ -e \"$out/hold\" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done\n"
           << "[ -d \"$out\" ] || exit 1\n"
           << ": > \"$out/args\"; : > \"$out/attachments\"\n"
           << "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out/args\"; done\n"
           << "prev=; i=0\n"
           << "for a in \"$@\"; do\n"
           << "  if [ \"$prev\" = --attach ]; then\n"
           << "    i=$((i + 1))\n"
           << "    if [ -f \"$a\" ] && [ ! -L \"$a\" ]; then\n"
           << "      printf 'present\\0' >> \"$out/attachments\"; cp \"$a\" \"$out/copies/$i\"\n"
           << "    else printf 'missing\\0' >> \"$out/attachments\"; fi\n"
           << "  fi\n"
           << "  prev=$a\n"
           << "done\n"
           << "exit " << exitStatus << "\n";
    script.close();
    // The owner gets read, write and execute and the group read and execute, so a PATH lookup can
    // run it.
    fs::permissions(bin_ / "xdg-email",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string MailStub::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool MailStub::WasRun() const {
    return fs::exists(folder_ / "args");
}

namespace {

// Only pieces followed by a NUL are returned: "a\0b\0" gives {"a", "b"}, and an empty or missing
// file gives nothing.
std::vector<std::string> SplitNul(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string> MailStub::Args() const {
    return SplitNul(ReadFile(folder_ / "args"));
}

std::vector<MailStub::Attachment> MailStub::Attachments() const {
    const std::vector<std::string> args = Args();
    const std::vector<std::string> states = SplitNul(ReadFile(folder_ / "attachments"));
    std::vector<Attachment> attachments;
    // Attachment n pairs with the n-th state and with copies/<n+1>, the same count the script
    // keeps. The ++i skips the path so it is not read as an option.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--attach") {
            continue;
        }
        Attachment a;
        a.path = args[i + 1];
        const size_t n = attachments.size();
        a.present = n < states.size() && states[n] == "present";
        if (a.present) {
            a.bytes = ReadFile(folder_ / "copies" / std::to_string(n + 1));
        }
        attachments.push_back(a);
        ++i;
    }
    return attachments;
}

void MailStub::Hold() const {
    std::ofstream(folder_ / "hold").put('1');
}

void MailStub::Release() const {
    std::error_code ec;
    fs::remove(folder_ / "hold", ec);
}

}  // namespace orvix::test
