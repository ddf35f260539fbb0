#pragma once
// How orvix-cli prints a call record: the JSON object of the command-line contract and a
// tab-separated text line with the same fields in the same order.
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/Json.h"
#include "core/store/CallRecord.h"
#include "core/store/DrivePaths.h"

namespace orvix::cli {

// Imported records belong to no card: no remark, and they are listed in category 10 only.
inline constexpr int kImportedRecordDeviceType = -1;

// Ascending categories the record is listed in.
std::vector<int> ListedCategories(const CallRecord& record, int devType);

// "YYYY-MM-DDThh:mm:ss" with the stored values, zero-padded, valid date or not.
std::string StartText(const CallRecord& record);

// The remark column: for device type 1 the card's remark, else the recording's note (found
// through `resolve`); "" otherwise.
std::string RemarkText(const CallRecord& record, int devType,
                       const PathResolver& resolve = SystemPathResolver());

void WriteRecordJson(JsonWriter& json, const CallRecord& record, int devType,
                     const PathResolver& resolve = SystemPathResolver());
// The same with the remark column already read (before the recording goes).
void WriteRecordJson(JsonWriter& json, const CallRecord& record, int devType,
                     const std::string& remark);

// index, start, callType, marked, number, name, callSeconds, recordSeconds, cardPath, filePath,
// categories ("1,3"), remark; tab-separated.
std::string RecordLine(const CallRecord& record, int devType,
                       const PathResolver& resolve = SystemPathResolver());

// `records` as list and query print them: one RecordLine each, or one JSON object
// {"deviceType":N,"records":[...]}.
void PrintRecords(std::ostream& out, std::span<const CallRecord* const> records, int devType,
                  bool json, const PathResolver& resolve);

}  // namespace orvix::cli
