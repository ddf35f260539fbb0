#pragma once
// Reads vCard files (versions 2.1, 3.0 and 4.0) into contact records: the name from FN (else N,
// else ORG) and the numbers of every TEL, in file order, up to seven. Folded lines,
// quoted-printable values with soft line breaks and the CHARSET parameter of version 2.1 are
// understood; a vCard without a name or without a number gives no record. Any thread.
#include <string_view>
#include <vector>

#include "core/export/ContactSink.h"
#include "core/store/OutlookContact.h"

namespace orvix {

// The whole file's bytes (UTF-8 with or without BOM, or UTF-16LE with BOM). Each contact goes
// to `sink` as its card ends; false from the sink stops the reading.
void ReadVCards(std::string_view bytes, const ContactSink& sink);
std::vector<OutlookContact> ReadVCards(std::string_view bytes);

// Whether `bytes` look like a vCard file: its first text line is BEGIN:VCARD.
bool LooksLikeVCard(std::string_view bytes);

}  // namespace orvix
