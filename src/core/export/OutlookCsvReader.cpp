/*
 * Turns the bytes of a contact CSV export into contact records handed to a sink one by one.
 * CsvRows walks the text once and splits off one record per call. The first record goes to
 * ColumnsOf, which maps header names (lowered and space-trimmed) to the columns for name parts, a
 * display name, a company and an ordered list of phone columns. Every later row has its fields
 * decoded by one TextDecoder, chosen once for the whole file, and NameOf falls back from the
 * joined name parts to the display name, then to the company. A row reaches the sink only when it
 * has a name and at least one non-empty number.
 */
#include "core/export/OutlookCsvReader.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/export/ContactText.h"
#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

// Dropped before parsing so that the mark does not become part of the first header name, which
// would then match no known column.
constexpr std::string_view kCsvUtf8Bom = "\xEF\xBB\xBF";
// Marks a column the header does not name; Field() gives empty text for it, just as for a column
// past the end of a short row.
constexpr size_t kNoColumn = static_cast<size_t>(-1);

// RFC 4180 fields, one row at a time: quoted fields may hold commas, doubled quotes and line
// breaks; rows end at CRLF, LF or CR.
class CsvRows {
public:
    // Keeps only a view, so `text` must outlive the reader; pos_ is where the next row begins.
    explicit CsvRows(std::string_view text) : text_(text) {}

    // False only once the text is used up; otherwise the row holds at least one field, so an empty
    // line gives one empty field. A quote switches quoting wherever it appears. Example:
    // a,"x,""y""", gives the fields a, x,"y" and an empty last one.
    bool Next(std::vector<std::string>& row) {
        row.clear();
        if (pos_ >= text_.size()) {
            return false;
        }
        std::string field;
        bool quoted = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (quoted) {
                if (c != '"') {
                    field.push_back(c);
                } else if (pos_ < text_.size() && text_[pos_] == '"') {
                    field.push_back('"');
                    ++pos_;
                } else {
                    quoted = false;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                row.push_back(std::move(field));
                field.clear();
            } else if (c == '\r' || c == '\n') {
                // CRLF counts as one break, so CRLF files give no empty row between records.
                if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') {
                    ++pos_;
                }
                break;
            } else {
                field.push_back(c);
            }
        }
        // The last field is pushed whether the row ended at a break or at the end of the text; a
        // line break inside quotes went into the field above and never ends the row.
        row.push_back(std::move(field));
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Lowers ASCII letters only and trims spaces but not tabs, so " First Name " matches "first name";
// a header made only of spaces becomes empty.
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    const size_t first = out.find_first_not_of(' ');
    const size_t last = out.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Column indexes found in the header; NameOf joins nameParts in the order first, middle, last.
struct Columns {
    std::array<size_t, 3> nameParts{kNoColumn, kNoColumn, kNoColumn};  // first, middle, last
    size_t displayName = kNoColumn;
    size_t company = kNoColumn;
    std::vector<size_t> phones;

    // True when any source NameOf can fall back to exists, so a header whose only name column is a
    // company still counts.
    bool HasName() const {
        return std::any_of(nameParts.begin(), nameParts.end(),
                           [](size_t c) { return c != kNoColumn; }) ||
               displayName != kNoColumn || company != kNoColumn;
    }
};

// When a header name repeats, the later column wins for name parts, company and the four main
// phones. Display names go by rank, and on equal rank the first column wins, so a header with both
// "Name" and "Display Name" uses "Display Name" in either order.
Columns ColumnsOf(const std::vector<std::string>& header) {
    constexpr std::array<std::string_view, 4> kFirstPhones = {"business phone", "home phone",
                                                              "mobile phone", "other phone"};
    constexpr std::array<std::string_view, 4> kDisplayNames = {"display name", "name", "full name",
                                                               "file as"};
    Columns columns;
    // Indexed by position in kFirstPhones, so the four main phones come out in that fixed order
    // whatever the header order.
    std::vector<size_t> firstPhones(kFirstPhones.size(), kNoColumn);
    std::vector<size_t> otherPhones;
    size_t displayRank = kDisplayNames.size();
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lowered(header[i]);
        if (name == "first name" || name == "given name") {
            columns.nameParts[0] = i;
        } else if (name == "middle name" || name == "additional name") {
            columns.nameParts[1] = i;
        } else if (name == "last name" || name == "family name" || name == "surname") {
            columns.nameParts[2] = i;
        } else if (name == "company" || name == "organization") {
            columns.company = i;
        } else if (auto it = std::find(kDisplayNames.begin(), kDisplayNames.end(), name);
                   it != kDisplayNames.end()) {
            const auto rank = static_cast<size_t>(it - kDisplayNames.begin());
            if (rank < displayRank) {
                displayRank = rank;
                columns.displayName = i;
            }
        } else if (auto first = std::find(kFirstPhones.begin(), kFirstPhones.end(), name);
                   first != kFirstPhones.end()) {
            firstPhones[static_cast<size_t>(first - kFirstPhones.begin())] = i;
        } else if ((Contains(name, "phone") || Contains(name, "fax") || Contains(name, "pager") ||
                    name == "callback" || name == "isdn" || name == "telex") &&
                   !Contains(name, "type") && !Contains(name, "label")) {
            // "Phone 1 - Type" of other exports holds a word, not a number.
            otherPhones.push_back(i);
        }
    }
    // Example: the header Mobile Phone, Fax, Business Phone gives phones [2, 0, 1]. Business Phone
    // comes before Mobile Phone by the fixed order, and the fax column follows them.
    for (size_t column : firstPhones) {
        if (column != kNoColumn) {
            columns.phones.push_back(column);
        }
    }
    columns.phones.insert(columns.phones.end(), otherPhones.begin(), otherPhones.end());
    return columns;
}

class TextDecoder {
public:
    explicit TextDecoder(bool utf8) : utf8_(utf8) {}
    // The choice between UTF-8 and DecodeAnsi is made once for the whole file, so one invalid
    // sequence anywhere changes how every field is read.
    std::u16string operator()(std::string_view bytes) const {
        return WithoutNul(Utf8ToUtf16(utf8_ ? std::string(bytes) : DecodeAnsi(bytes)));
    }

private:
    bool utf8_;
};

// Empty for a missing column or a row shorter than the header, so ragged rows are read without
// error.
std::u16string Field(const std::vector<std::string>& row, size_t column,
                     const TextDecoder& decode) {
    if (column == kNoColumn || column >= row.size()) {
        return {};
    }
    return std::u16string(TrimContactText(decode(row[column])));
}

// Joins the non-empty parts with single spaces: first "Ann", an empty middle and last "Lee" give
// "Ann Lee". Only when every part is empty does it use the display name, then the company.
std::u16string NameOf(const std::vector<std::string>& row, const Columns& columns,
                      const TextDecoder& decode) {
    std::u16string name;
    for (size_t column : columns.nameParts) {
        const std::u16string part = Field(row, column, decode);
        if (!part.empty()) {
            if (!name.empty()) {
                name.push_back(u' ');
            }
            name += part;
        }
    }
    if (name.empty()) {
        name = Field(row, columns.displayName, decode);
    }
    if (name.empty()) {
        name = Field(row, columns.company, decode);
    }
    return name;
}

}  // namespace

// The lambda never returns false, so every contact is collected.
CsvContacts ReadOutlookCsv(std::string_view bytes) {
    CsvContacts result;
    result.hasContactColumns = ReadOutlookCsv(bytes, [&result](const OutlookContact& contact) {
        result.contacts.push_back(contact);
        return true;
    });
    return result;
}

bool ReadOutlookCsv(std::string_view bytes, const ContactSink& sink) {
    if (bytes.starts_with(kCsvUtf8Bom)) {
        bytes.remove_prefix(kCsvUtf8Bom.size());
    }
    const TextDecoder decode(IsValidUtf8(bytes));
    CsvRows rows(bytes);
    std::vector<std::string> row;
    // Empty input has no header row and does not count as a contact file.
    if (!rows.Next(row)) {
        return false;
    }
    const Columns columns = ColumnsOf(row);
    // Without a name source or a phone column no row could give a contact, so the file is refused
    // before any row is read.
    if (!columns.HasName() || columns.phones.empty()) {
        return false;
    }
    while (rows.Next(row)) {
        const std::u16string name = NameOf(row, columns, decode);
        if (name.empty()) {
            continue;
        }
        OutlookContact contact{};
        int count = 0;
        // Numbers fill contact.numbers in phone-column order and skip empty fields; at
        // kContactNumberFields the rest of the row's phone columns are dropped.
        for (size_t column : columns.phones) {
            if (count == kContactNumberFields) {
                break;
            }
            const std::u16string number = Field(row, column, decode);
            if (!number.empty()) {
                StoreContactText(contact.numbers[count++], number);
            }
        }
        // A row with a name but no number is skipped without calling the sink.
        if (count > 0) {
            StoreContactText(contact.name, name);
            if (!sink(contact)) {
                break;
            }
        }
    }
    // True even when the sink stopped early or no row gave a contact: the result tells whether the
    // header fits, not whether anything was read.
    return true;
}

}  // namespace orvix
