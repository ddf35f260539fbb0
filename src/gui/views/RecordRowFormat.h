#pragma once
// The cell texts of a record's row in a list pane, made without touching any file, so that
// worker threads can prepare long lists: marks, date and time in the system locale, number and
// name, durations, call type, a remark stored with the record, and the path. The recording's
// existence, its length from the file and a note read from it come later (RecordFileInfo).
// Any thread; a RowFormatter belongs to one thread at a time.
#include <QHash>
#include <QLocale>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordFileFacts.h"
#include "gui/views/SortListRow.h"

namespace orvix::gui {

enum ListColumn : int {
    kColMark = 0,
    kColExists = 1,
    kColType = 2,
    kColStart = 3,
    kColNumber = 4,
    kColCallLength = 5,
    kColRecordLength = 6,
    kColRemark = 7,
    kColPath = 8,
    kListColumnCount = 9,
};

// Cell images of the list panes.
inline constexpr int kImageMarked = 14;
inline constexpr int kImageRecordingExists = 9;

// Text and image of a call type's cell; text id 0 for types without one.
struct CallTypeLook {
    int textId = 0;
    int image = -1;
};
CallTypeLook CallTypeLookOf(int32_t callType);

// "%02d:%02d:%02d"
QString DurationText(int64_t seconds);

class RowFormatter {
public:
    // Reads the language texts and the locale once; `devType` selects the remark rule.
    RowFormatter(int devType, int language);
    RowFormatter(int devType, int language, const QLocale& locale);
    // The time format with seconds the start column uses.
    static QString TimeFormat(const QLocale& locale);

    QString TypeText(int32_t callType) const;
    QString StartText(const SystemTime& t) const;
    // StartText in two parts that join to it: the day, kept once per day, is returned and the
    // time written to `time`, whose room is reused from record to record.
    QString StartDayText(const SystemTime& t, std::u16string& time) const;
    // The start as an automation date, or nothing for an impossible date.
    static std::optional<double> StartValue(const SystemTime& t);

    // A row that stands for the record, its cells made now.
    SortListRowInit Format(CallRecord& record) const;
    // One cell of the row as Format makes it.
    QString CellText(const CallRecord& record, int column) const;
    static int CellImage(const CallRecord& record, int column);
    static std::optional<double> CellDateValue(const CallRecord& record, int column);

    // The remark kept in the record ("RM:" and 32 bytes), decoded for the language.
    std::optional<QString> StoredRemark(const CallRecord& record) const;
    int DevType() const { return devType_; }
    int Language() const { return language_; }

private:
    // One piece of a parsed time format.
    struct TimePart {
        char field = 0;  // 'H' 24-hour, 'h' 12-hour, 'm', 's', 'A' AM/PM, 'a' am/pm, 0 literal
        int width = 1;   // 2: leading zero
        QString literal;
    };
    static bool ParseTimeFormat(const QString& format, std::vector<TimePart>& parts);
    QString TimeText(int hour, int minute, int second) const;
    void AppendTimeText(std::u16string& out, int hour, int minute, int second) const;

    int devType_;
    int language_;
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    std::vector<TimePart> timeParts_;  // empty: the locale formats the time
    QString amText_;
    QString pmText_;
    std::array<QString, 9> typeTexts_;
    // A card's calls fall on a few thousand days at most: each day's text is made once.
    mutable QHash<uint32_t, QString> dayTexts_;
};

}  // namespace orvix::gui
