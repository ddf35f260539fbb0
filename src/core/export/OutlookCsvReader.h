#pragma once
// Reads Outlook's CSV export of contacts (and CSV files laid out like it) into contact records.
// The header row names the columns: the name comes from First/Middle/Last Name, else from a
// display name column ("Display Name", "Name", "Full Name", "File As"), else "Company"; the
// numbers from the phone columns, "Business Phone", "Home Phone", "Mobile Phone" and
// "Other Phone" first, then the other phone, fax and pager columns in file order, up to seven.
// Quoting as RFC 4180; UTF-8 with or without BOM, else the system's ANSI code page. A row without
// a name or without a number gives no record. Any thread.
#include <string_view>
#include <vector>

#include "core/export/ContactSink.h"
#include "core/store/OutlookContact.h"

namespace orvix {

struct CsvContacts {
    bool hasContactColumns = false;  // the header names a name column and a phone column
    std::vector<OutlookContact> contacts;
};

CsvContacts ReadOutlookCsv(std::string_view bytes);
// Each contact goes to `sink` as its row is read; false from the sink stops the reading. Whether
// the header names a name column and a phone column.
bool ReadOutlookCsv(std::string_view bytes, const ContactSink& sink);

}  // namespace orvix
