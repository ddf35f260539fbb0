#pragma once
// Hands a mail to the user's mail client through `xdg-email`, which opens the client's compose
// window with the subject, the body and the attachments filled in; the user adds the recipients
// and sends. The program is found on PATH and started with an argument vector, never through a
// shell, so record texts (numbers, names) stay single arguments whatever they hold.
// `xdg-email` exits with the status of the client's compose command (or $MAILER), which may only
// have passed the mail on to a client already running or started through `xdg-open`: the files
// may be read after it has returned. It exits at once with a failure when no client is set up (3)
// or a file is missing (2). Any thread.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/MailMessage.h"

namespace orvix {

enum class HandOverResult {
    kHandedOver,
    kNoMailProgram,  // no `xdg-email` on PATH
    kFailed,         // it could not be started, or it reported a failure (no client, a bad file)
    kStopped,        // the wait was given up on `stop`; the mail client may still open
};

// The first executable regular file called `name` in the folders of PATH (the system's default
// path when PATH is unset). Empty entries (the current folder) are skipped.
std::optional<std::string> FindProgramOnPath(std::string_view name);

// The arguments after the program's name: --subject, --body (its CR LF line ends as the line
// feeds xdg-email expects) and one --attach per attachment.
std::vector<std::string> MailProgramArguments(const MailMessage& message);

// Runs `xdg-email` and waits for it; the wait ends early once `stop` is set.
HandOverResult HandOverMail(const MailMessage& message, const std::atomic<bool>* stop = nullptr);

}  // namespace orvix
