#pragma once
// The e-mail that carries records: the fixed subject, a text block per record (start, number and
// name, duration, call type) followed by the three lines that name the sender's device, company
// and web site, and the recordings to attach. Texts are UTF-8 with "\r\n" line ends, as a mailto
// body wants them. Reads the language texts and settings; any thread.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/CallRecord.h"

namespace orvix {

inline constexpr std::string_view kMailSubject = "Vesk Device Records";

struct MailMessage {
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;  // native paths, in record order
};

// The text block of one record, ending in a blank line. Call types 2..8 name their type; others
// have no type line.
std::string MailRecordText(const CallRecord& record);

// Every record's block in order, then the footer: the setting "Device2" for device type 1,
// "Device" otherwise, then "Company" and "Web".
std::string MailBody(std::span<const CallRecord> records, int devType);

}  // namespace orvix
