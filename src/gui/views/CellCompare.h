#pragma once
// How the sortable list orders two cell texts: both hexadecimal numbers (compared by value, of
// any length), else both decimal numbers (a single trailing '%' allowed), else both dates or
// times, else UTF-16 code units. A cell may carry a date value of its own (days since 1899-12-30,
// the fraction being the time of day), which then stands for its text in the date rule.
// Pure functions; any thread.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/store/AutomationDate.h"

namespace orvix::gui {

// A cell text parsed once per sort, so that a sort compares values, not texts.
struct CellKey {
    QString text;
    qsizetype hexBegin = 0;  // significant hex digits of `text` (none for zero) when isHex
    qsizetype hexLength = 0;
    uint64_t hexValue = 0;  // the value, when it has at most 16 significant digits
    double decimal = 0;
    double date = 0;
    bool isHex = false;
    bool isDecimal = false;
    bool isDate = false;
};

CellKey MakeCellKey(const QString& text, std::optional<double> dateValue = std::nullopt);

// Negative, zero or positive.
int CompareCellKeys(const CellKey& a, const CellKey& b);
int CompareCellTexts(const QString& a, const QString& b);

// Date/time parse of a display text: the system locale's short formats and a few numeric forms.
std::optional<double> ParseDateText(const QString& text);

}  // namespace orvix::gui
