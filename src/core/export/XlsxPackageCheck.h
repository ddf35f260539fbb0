#pragma once
// Reads a just-written workbook back before it replaces anything. The spreadsheet library
// assembles each part of the package in a temporary file without checking those writes, so a
// full disk or a file-size limit leaves a part cut short inside an otherwise tidy zip. A workbook
// counts as whole when the zip's directory is readable, every part inflates to the size and CRC
// the directory gives, every XML part ends with its root element's end tag, and the one sheet
// holds `rows` rows. Any thread.
#include <cstdint>

#include "core/platform/File.h"

namespace orvix {

bool IsWholeWorkbook(const File& file, int64_t rows);

}  // namespace orvix
