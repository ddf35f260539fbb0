/*
 * Turns a call record into command-line output, either a JSON object or a tab-separated line. Both
 * forms build the date text, remark and category list with StartText, RemarkText and
 * ListedCategories, so those values match between them. PrintRecords picks one form for a whole
 * list.
 */
#include "cli/RecordJson.h"

#include <cstdio>

#include "core/store/RecordCategory.h"
#include "core/store/RecordRemark.h"

namespace orvix::cli {

// The imported-record device type returns only the imported category, without looking at the card
// byte or the category set. Any other type gives an empty list unless the card valid byte is 1.
std::vector<int> ListedCategories(const CallRecord& record, int devType) {
    if (devType == kImportedRecordDeviceType) {
        return {kCategoryImported};
    }
    std::vector<int> listed;
    // The panes take only records whose card valid byte is 1.
    if (record.rawRecord[0] == 1) {
        CategorySet set = CategoriesOf(record);
        // Walking 1 to 10 upward keeps the result ascending whatever order the set keeps. A
        // category outside that range is never listed.
        for (int category = 1; category <= 10; ++category) {
            if (set.Contains(category)) {
                listed.push_back(category);
            }
        }
    }
    return listed;
}

std::string StartText(const CallRecord& record) {
    const SystemTime& t = record.startTime;
    char text[48];
    // Values are printed as stored, without range checks; the zero padding turns a month of 3 into
    // "03".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string RemarkText(const CallRecord& record, int devType, const PathResolver& resolve) {
    // Only device type 1 reads a remark. Every other type, the imported one included, gets an
    // empty text, as does a record for which ReadRemark gives no value.
    if (devType != 1) {
        return "";
    }
    return ReadRemark(record, resolve).value_or("");
}

void WriteRecordJson(JsonWriter& json, const CallRecord& record, int devType,
                     const PathResolver& resolve) {
    WriteRecordJson(json, record, devType, RemarkText(record, devType, resolve));
}

void WriteRecordJson(JsonWriter& json, const CallRecord& record, int devType,
                     const std::string& remark) {
    json.BeginObject()
        .Field("index", record.index)
        .Field("callType", record.callType)
        .Field("marked", record.marked)
        .Field("cardByte2", record.cardByte2)
        .Field("start", StartText(record))
        .Field("number", FieldUtf8(record.number))
        .Field("name", FieldUtf8(record.name))
        .Field("callSeconds", record.callSeconds)
        .Field("recordSeconds", record.recordSeconds)
        .Field("cardPath", FieldUtf8(record.cardPath))
        .Field("filePath", FieldUtf8(record.filePath))
        .Field("remark", remark);
    json.Key("categories").BeginArray();
    for (int category : ListedCategories(record, devType)) {
        json.Int(category);
    }
    json.EndArray().EndObject();
}

std::string RecordLine(const CallRecord& record, int devType, const PathResolver& resolve) {
    std::string categories;
    for (int category : ListedCategories(record, devType)) {
        // Joined with commas and no spaces: categories 1 and 3 give "1,3", and none gives an empty
        // field.
        categories += (categories.empty() ? "" : ",") + std::to_string(category);
    }
    std::string line = std::to_string(record.index);
    // Each field is preceded by a tab, so an empty field still keeps its column and every line has
    // twelve columns. cardByte2, which the JSON carries, is not among them.
    for (const std::string& field :
         {StartText(record), std::to_string(record.callType), std::to_string(record.marked),
          FieldUtf8(record.number), FieldUtf8(record.name), std::to_string(record.callSeconds),
          std::to_string(record.recordSeconds), FieldUtf8(record.cardPath),
          FieldUtf8(record.filePath), categories, RemarkText(record, devType, resolve)}) {
        line += '\t';
        line += field;
    }
    return line;
}

void PrintRecords(std::ostream& out, std::span<const CallRecord* const> records, int devType,
                  bool json, const PathResolver& resolve) {
    if (json) {
        JsonWriter writer(out);
        writer.BeginObject().Field("deviceType", devType).Key("records").BeginArray();
        for (const CallRecord* record : records) {
            WriteRecordJson(writer, *record, devType, resolve);
        }
        writer.EndArray().EndObject();
        return;
    }
    for (const CallRecord* record : records) {
        out << RecordLine(*record, devType, resolve) << '\n';
    }
}

}  // namespace orvix::cli
