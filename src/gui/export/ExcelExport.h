#pragma once
// Puts the spreadsheet export into the program: the view's export-to-Excel command writes the
// list being shown (the list of all records when the page shows none) into a new workbook
// "Records YYYY-MM-DD hhmmss.xlsx" in the user's documents folder and opens it with the
// desktop's default application; the frame's progress window counts the rows meanwhile. UI thread.
#include <QDateTime>
#include <QString>
#include <filesystem>
#include <functional>

namespace orvix::gui {

class COrvixView;
class ViewContext;

// The export and its reports live on the view's window.
void RegisterExcelExport(COrvixView& view, ViewContext& context);

// Opens a written workbook; false when no application takes it.
using WorkbookOpener = std::function<bool(const QString& path)>;
// Installs `opener` (empty: the desktop's default application again); returns the previous one.
WorkbookOpener SetWorkbookOpenerForTesting(WorkbookOpener opener);

// $XDG_DOCUMENTS_DIR when set, else the desktop's documents folder, else the home folder.
QString DocumentsFolder();
// "Records YYYY-MM-DD hhmmss.xlsx" in `folder`, with " (2)", " (3)" … added while a file of that
// name exists, so that no earlier export is replaced.
std::filesystem::path NewWorkbookPath(const QString& folder, const QDateTime& when);

}  // namespace orvix::gui
