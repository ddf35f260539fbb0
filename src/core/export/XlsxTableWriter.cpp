#include "core/export/XlsxTableWriter.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <string_view>
#include <vector>

#include "core/export/XlsxPackageCheck.h"
#include "core/platform/PendingReplacement.h"

namespace orvix {

namespace {

constexpr double kColumnWidth = 20;
constexpr size_t kMaxCellBytes = 32767;  // Excel's limit of a cell's text, counted generously

// XML 1.0 has no place for most control characters: they become spaces rather than a workbook
// no program opens.
std::string CellText(std::string_view text) {
    std::string cell(text.substr(0, kMaxCellBytes));
    // Never cut a character in two.
    if (text.size() > kMaxCellBytes) {
        while (!cell.empty() && (static_cast<unsigned char>(cell.back()) & 0xC0) == 0x80) {
            cell.pop_back();
        }
        if (!cell.empty() && (static_cast<unsigned char>(cell.back()) & 0x80) != 0) {
            cell.pop_back();
        }
    }
    for (char& c : cell) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            c = ' ';
        }
    }
    return cell;
}

}  // namespace

struct XlsxTableWriter::Workbook {
    PendingReplacement file;
    std::string partsFolder;  // where the library assembles the parts: beside the destination
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* cell = nullptr;
    lxw_col_t columns = 0;

    ~Workbook() {
        if (book != nullptr) {
            lxw_workbook_free(book);
        }
    }
};

XlsxTableWriter::XlsxTableWriter() = default;

XlsxTableWriter::~XlsxTableWriter() {
    Discard();
}

bool XlsxTableWriter::Begin(const std::filesystem::path& destination,
                            std::span<const std::string> headings) {
    Discard();
    if (headings.empty() || headings.size() > LXW_COL_MAX) {
        return false;
    }
    unsigned mode = 0644;
    struct stat st {};
    if (::lstat(destination.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return false;  // a link, a folder or a device is the user's, never ours to replace
        }
        mode = st.st_mode & 07777;
    }
    auto book = std::make_unique<Workbook>();
    book->file = PendingReplacement::Create(destination, mode);
    if (!book->file.IsOpen()) {
        return false;
    }
    // The library opens its output by name; the descriptor's own name reaches the pending file
    // and nothing a link could redirect.
    const std::string output = "/proc/self/fd/" + std::to_string(book->file.Out().Descriptor());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as written: flat memory, fast
    // Beside the destination rather than in a temporary folder that may be small or full.
    book->partsFolder =
        destination.parent_path().empty() ? std::string(".") : destination.parent_path().string();
    options.tmpdir = book->partsFolder.data();
    book->book = workbook_new_opt(output.c_str(), &options);
    if (book->book == nullptr) {
        return false;
    }
    book->sheet = workbook_add_worksheet(book->book, nullptr);
    book->cell = workbook_add_format(book->book);
    if (book->sheet == nullptr || book->cell == nullptr) {
        return false;
    }
    format_set_num_format(book->cell, "@");
    format_set_border(book->cell, LXW_BORDER_THIN);
    format_set_align(book->cell, LXW_ALIGN_CENTER);
    format_set_align(book->cell, LXW_ALIGN_VERTICAL_CENTER);
    book->columns = static_cast<lxw_col_t>(headings.size());
    if (worksheet_set_column(book->sheet, 0, book->columns - 1, kColumnWidth, nullptr) !=
        LXW_NO_ERROR) {
        return false;
    }
    book_ = std::move(book);
    rows_ = 0;
    for (lxw_col_t column = 0; column < book_->columns; ++column) {
        if (worksheet_write_string(book_->sheet, 0, column, CellText(headings[column]).c_str(),
                                   book_->cell) != LXW_NO_ERROR) {
            return Fail();
        }
    }
    return true;
}

bool XlsxTableWriter::AddRow(std::span<const std::string> cells) {
    if (!book_) {
        return false;
    }
    const auto row = static_cast<lxw_row_t>(rows_ + 1);
    if (row >= LXW_ROW_MAX) {
        return Fail();
    }
    for (lxw_col_t column = 0; column < book_->columns; ++column) {
        const std::string text = column < cells.size() ? CellText(cells[column]) : std::string();
        // An empty text still gets its cell, so the row keeps its borders.
        const lxw_error error =
            text.empty()
                ? worksheet_write_blank(book_->sheet, row, column, book_->cell)
                : worksheet_write_string(book_->sheet, row, column, text.c_str(), book_->cell);
        if (error != LXW_NO_ERROR) {
            return Fail();
        }
    }
    ++rows_;
    return true;
}

bool XlsxTableWriter::Finish() {
    if (!book_) {
        return false;
    }
    lxw_workbook* book = book_->book;
    book_->book = nullptr;  // closing frees it, whatever the outcome
    // The library does not check its writes of the parts: what it wrote is read back.
    if (workbook_close(book) != LXW_NO_ERROR || !book_->file.Out().Sync() ||
        !IsWholeWorkbook(book_->file.Out(), int64_t{rows_} + 1)) {
        return Fail();
    }
    const bool placed = book_->file.PutInPlace();
    book_.reset();
    return placed;
}

void XlsxTableWriter::Discard() {
    book_.reset();
    rows_ = 0;
}

bool XlsxTableWriter::Fail() {
    Discard();
    return false;
}

bool WriteXlsxTable(const std::filesystem::path& destination, std::span<const std::string> headings,
                    std::span<const std::vector<std::string>> rows) {
    XlsxTableWriter writer;
    if (!writer.Begin(destination, headings)) {
        return false;
    }
    for (const auto& row : rows) {
        if (!writer.AddRow(row)) {
            return false;
        }
    }
    return writer.Finish();
}

}  // namespace orvix
