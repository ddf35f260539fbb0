/*
 * Reads vCard text into contact records, handing each to a sink as its card ends. TextOf first
 * turns the bytes into UTF-8 text, dropping a UTF-8 mark or converting UTF-16LE that carries its
 * mark. LineReader then yields physical lines, and ReadVCards joins folded and soft-broken lines
 * into one logical line before SplitProperty cuts it into name, parameters and value. The
 * properties of the outermost card go to CardBuilder, which undoes quoted-printable and charset
 * encoding and keeps FN, N, ORG and TEL values; at the card's end it picks a name and passes a
 * contact on.
 */
#include "core/export/VCardReader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/export/ContactText.h"
#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

constexpr std::string_view kVCardUtf8Bom = "\xEF\xBB\xBF";
// UTF-16LE is recognised only by this mark; without it the bytes are taken as UTF-8 text.
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// ASCII letters only; all other bytes compare as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Case-insensitive, so "encoding=quoted-printable" matches "QUOTED-PRINTABLE", and so does the
// word anywhere inside a parameter value.
bool ContainsText(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return Lower(x) == Lower(y); }) != text.end();
}

// Spaces and tabs only; this lets "BEGIN: VCARD " still count as a card's start.
std::string_view TrimAscii(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file as UTF-8 text (vCard 4.0 is UTF-8; older ones name other sets per property): the
// bytes themselves, or, for UTF-16, their conversion kept in `converted`.
std::string_view TextOf(std::string_view bytes, std::string& converted) {
    if (bytes.starts_with(kVCardUtf8Bom)) {
        return bytes.substr(kVCardUtf8Bom.size());
    }
    if (bytes.starts_with(kUtf16LeBom)) {
        bytes.remove_prefix(kUtf16LeBom.size());
        // An odd trailing byte is dropped by the division. Units are built low byte first: the
        // bytes 0x41 0x00 give the unit 0x0041.
        std::u16string units(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        // The text lives in `converted`, so the returned view stays valid only while the caller
        // keeps that string.
        converted = Utf16ToUtf8(units);
        return converted;
    }
    // With no recognised mark, the bytes are used unchanged.
    return bytes;
}

// Splits physical lines (CRLF, LF or CR) one at a time.
class LineReader {
public:
    // A view only, and `text` must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next() {
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        // A lone CR, a lone LF or CRLF ends a line, and CRLF is skipped as one unit, so no empty
        // lines appear between properties; the last line need not end in a break.
        const size_t end = text_.find_first_of("\r\n", pos_);
        std::string_view line =
            text_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (end != std::string_view::npos && text_[end] == '\r' && pos_ < text_.size() &&
            text_[pos_] == '\n') {
            ++pos_;
        }
        return line;
    }

    // Reads the next line and then restores the position, so ReadVCards can look at a line before
    // deciding whether it continues the current one.
    std::optional<std::string_view> Peek() {
        const size_t saved = pos_;
        auto line = Next();
        pos_ = saved;
        return line;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Views into the logical line in ReadVCards; they are valid until that string is next assigned.
struct Property {
    std::string_view name;  // without a group prefix ("item1.")
    std::string_view params;
    std::string_view value;
};

// The first colon outside double quotes ends the name and parameters.
std::optional<Property> SplitProperty(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            // Example: item1.TEL;TYPE="a:b":+1 555 skips the quoted colon and gives the name TEL,
            // the params TYPE="a:b" and the value +1 555.
            std::string_view head = line.substr(0, i);
            const size_t semicolon = head.find(';');
            Property p;
            p.name = head.substr(0, semicolon);
            p.params = semicolon == std::string_view::npos ? std::string_view{}
                                                           : head.substr(semicolon + 1);
            const size_t dot = p.name.rfind('.');
            if (dot != std::string_view::npos) {
                p.name.remove_prefix(dot + 1);
            }
            p.value = line.substr(i + 1);
            return p;
        }
    }
    // A line without an unquoted colon is no property, and the caller skips it.
    return std::nullopt;
}

// Matched anywhere in the parameters, so both a bare QUOTED-PRINTABLE and
// ENCODING=QUOTED-PRINTABLE count.
bool IsQuotedPrintable(std::string_view params) {
    return ContainsText(params, "QUOTED-PRINTABLE");
}

// The value of CHARSET=..., empty when not given.
std::string_view CharsetOf(std::string_view params) {
    // Parameters are split at every semicolon, quoted or not. The first CHARSET wins and
    // surrounding quotes are removed, so CHARSET="UTF-8" gives UTF-8.
    while (!params.empty()) {
        const size_t semicolon = params.find(';');
        std::string_view param = params.substr(0, semicolon);
        params =
            semicolon == std::string_view::npos ? std::string_view{} : params.substr(semicolon + 1);
        const size_t equals = param.find('=');
        if (equals != std::string_view::npos && SameText(param.substr(0, equals), "CHARSET")) {
            std::string_view value = param.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

// -1 marks a character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "=XX" becomes the byte; an "=" that starts no hex pair stays as it is.
std::string DecodeQuotedPrintable(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Two characters must follow the "=", so "=4" at the very end stays as written; "=41"
        // becomes the byte 0x41, and both digits are skipped.
        if (value[i] == '=' && i + 2 < value.size()) {
            const int high = HexValue(value[i + 1]);
            const int low = HexValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(value[i]);
    }
    return out;
}

// Text values escape "\,", "\;", "\\" and "\n".
std::u16string Unescape(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Each escaped character stands for itself, except n or N, which becomes a space rather
        // than a line break; a lone backslash at the end is kept.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const char16_t next = text[++i];
            out.push_back(next == u'n' || next == u'N' ? u' ' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The components of a structured value, split at unescaped semicolons and unescaped; always
// at least one, even when a backslash ends the value.
std::vector<std::u16string> Components(std::u16string_view text) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    // An escaped character is skipped so that an escaped semicolon does not split: Lee;Ann\;B
    // gives "Lee" and "Ann;B".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u';') {
            parts.push_back(Unescape(text.substr(start, i - start)));
            start = i + 1;
        } else if (text[i] == u'\\') {
            ++i;
        }
    }
    parts.push_back(Unescape(text.substr(start)));
    return parts;
}

// N is family;given;additional;prefix;suffix: shown as "prefix given additional family suffix".
std::u16string NameFromStructured(std::u16string_view value) {
    std::vector<std::u16string> parts = Components(value);
    // Missing components become empty strings and any past the fifth are dropped. Example:
    // Lee;Ann;;Dr.; gives "Dr. Ann Lee".
    parts.resize(5);
    std::u16string name;
    for (int i : {3, 1, 2, 0, 4}) {
        std::u16string_view part = TrimContactText(parts[static_cast<size_t>(i)]);
        if (!part.empty()) {
            if (!name.empty()) {
                name.push_back(u' ');
            }
            name.append(part);
        }
    }
    return name;
}

// A telephone value as written; vCard 4.0 may give it as a "tel:" address.
std::u16string NumberFrom(std::u16string_view value) {
    std::u16string_view number = TrimContactText(value);
    // The letters are compared case-insensitively by setting bit 0x20, so TEL:+1-555;ext=2 gives
    // +1-555.
    if (number.size() >= 4 && (number[0] | 0x20) == u't' && (number[1] | 0x20) == u'e' &&
        (number[2] | 0x20) == u'l' && number[3] == u':') {
        number.remove_prefix(4);
        number = number.substr(0, number.find(u';'));  // ";ext=..." and the like
    }
    return std::u16string(TrimContactText(number));
}

// Collects one card's values between Begin and End. End leaves the state as it is, so Begin must
// run at each outer BEGIN:VCARD.
class CardBuilder {
public:
    void Begin() {
        fullName_.clear();
        structuredName_.clear();
        organisation_.clear();
        numbers_.clear();
    }

    // Quoted-printable is undone on the raw bytes before the charset decoding, since the escapes
    // stand for bytes in that charset. A later FN, N or ORG replaces an earlier one, while TEL
    // values pile up until kContactNumberFields and any beyond that are ignored.
    void Take(const Property& p) {
        std::string bytes =
            IsQuotedPrintable(p.params) ? DecodeQuotedPrintable(p.value) : std::string(p.value);
        const std::u16string text = DecodeContactText(bytes, CharsetOf(p.params));
        if (SameText(p.name, "FN")) {
            fullName_ = TrimContactText(Unescape(text));
        } else if (SameText(p.name, "N")) {
            structuredName_ = NameFromStructured(text);
        } else if (SameText(p.name, "ORG")) {
            std::vector<std::u16string> parts = Components(text);
            // Only the first component, the organisation's name, is kept; the units after it are
            // dropped.
            organisation_ = TrimContactText(parts.front());
        } else if (SameText(p.name, "TEL") && numbers_.size() < kContactNumberFields) {
            std::u16string number = NumberFrom(text);
            if (!number.empty()) {
                numbers_.push_back(std::move(number));
            }
        }
    }

    // False when the sink wants no more.
    bool End(const ContactSink& sink) const {
        // FN comes first, then the name formatted from N, then ORG.
        const std::u16string& name = !fullName_.empty()         ? fullName_
                                     : !structuredName_.empty() ? structuredName_
                                                                : organisation_;
        // A card without a name or without a number is passed over; returning true lets the
        // reading go on.
        if (name.empty() || numbers_.empty()) {
            return true;
        }
        OutlookContact contact{};
        StoreContactText(contact.name, name);
        // Take stops adding at kContactNumberFields, so this loop writes at most that many
        // entries.
        for (size_t i = 0; i < numbers_.size(); ++i) {
            StoreContactText(contact.numbers[i], numbers_[i]);
        }
        return sink(contact);
    }

private:
    std::u16string fullName_;
    std::u16string structuredName_;
    std::u16string organisation_;
    std::vector<std::u16string> numbers_;
};

}  // namespace

// Looks only at the first 64 bytes, converted in the same way as the whole file; leading
// whitespace and blank lines are skipped, and case is ignored.
bool LooksLikeVCard(std::string_view bytes) {
    std::string converted;
    std::string_view line = TextOf(bytes.substr(0, 64), converted);
    // When the prefix is all whitespace, npos is clamped to the size and the view becomes empty.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t\r\n")));
    return line.size() >= 11 && SameText(line.substr(0, 11), "BEGIN:VCARD");
}

std::vector<OutlookContact> ReadVCards(std::string_view bytes) {
    std::vector<OutlookContact> contacts;
    ReadVCards(bytes, [&contacts](const OutlookContact& contact) {
        contacts.push_back(contact);
        return true;
    });
    return contacts;
}

// A card ends at its END:VCARD, or at the next BEGIN:VCARD when its END is missing.
void ReadVCards(std::string_view bytes, const ContactSink& sink) {
    std::string converted;
    LineReader lines(TextOf(bytes, converted));
    CardBuilder card;
    int depth = 0;  // vCard 2.1 may nest one (AGENT): only the outer card counts
    // Set right after an AGENT property with an empty value: the embedded card follows on the next
    // lines, so the next BEGIN opens a nested card instead of ending the open one.
    bool afterEmptyAgent = false;
    std::string logical;
    while (auto line = lines.Next()) {
        // Copied into its own buffer because folded lines are appended to it, and the Property
        // views point into it.
        logical.assign(*line);
        // Folded lines go on after a space or tab; a quoted-printable value also goes on after
        // a soft line break ("=" at the end of the line).
        const size_t colon = line->find(':');
        // Judged from the text before the first colon of the first physical line, where the
        // parameters are.
        const bool quotedPrintable =
            colon != std::string_view::npos && IsQuotedPrintable(line->substr(0, colon));
        for (;;) {
            auto next = lines.Peek();
            if (!next) {
                break;
            }
            // Folding drops exactly one leading space or tab: "FN:Ann" followed by " Lee" joins as
            // "FN:AnnLee".
            if (!next->empty() && (next->front() == ' ' || next->front() == '\t')) {
                logical.append(next->substr(1));
            } else if (quotedPrintable && logical.ends_with('=')) {
                // The "=" of the soft break is removed, and the next line is joined whole, with no
                // character dropped.
                logical.pop_back();
                logical.append(*next);
            } else {
                break;
            }
            // Consumes the line that Peek looked at.
            lines.Next();
        }
        auto property = SplitProperty(logical);
        if (!property) {
            continue;
        }
        const std::string_view value = TrimAscii(property->value);
        if (SameText(property->name, "BEGIN") && SameText(value, "VCARD")) {
            // A BEGIN while a card is open, and not right after an empty AGENT, means the open
            // card was never ended. That card goes to the sink now and depth is reset, so this
            // BEGIN starts a fresh outer card.
            if (depth > 0 && !afterEmptyAgent) {
                depth = 0;
                if (!card.End(sink)) {  // the card before lacks its END: it ends here
                    return;
                }
            }
            // Only an outer BEGIN clears the builder; the BEGIN of a nested agent card just raises
            // depth.
            if (depth++ == 0) {
                card.Begin();
            }
        } else if (SameText(property->name, "END") && SameText(value, "VCARD")) {
            // An END outside any card is ignored; the sink is called only when the outermost card
            // closes.
            if (depth > 0 && --depth == 0 && !card.End(sink)) {
                return;
            }
        } else if (depth == 1) {
            card.Take(*property);
        }
        // Recomputed for every property, so the flag covers only the property right after the
        // AGENT.
        afterEmptyAgent = SameText(property->name, "AGENT") && value.empty();
    }
}

}  // namespace orvix
