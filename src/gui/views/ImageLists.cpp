/*
 * Builds three icon lists, each once on its first call, by loading pictures from tables in a fixed
 * order. A picture comes from its SVG in the compiled resources when the icon engine can draw and
 * the file exists, and otherwise from the application style's standard icon. The order of the
 * Append and push_back calls fixes the indices listed in the header, so adding a table entry
 * shifts every later index in each list holding that table.
 */
#include "gui/views/ImageLists.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

// Resources of a static library must be registered by hand.
static void InitOrvixResources() {
    Q_INIT_RESOURCE(orvix);
}

namespace orvix::gui {

namespace {

struct Picture {
    const char* file;
    QStyle::StandardPixmap fallback;
};

// Drawing one picture proves the icon engine can draw them all; drawing each at start would cost
// every start the time to draw pictures no one has seen yet.
bool CanDrawPictures() {
    // Runs once: registers the resources before the first lookup, then takes a null 16x16 pixmap
    // of one picture to mean no SVG can be drawn.
    static const bool can = [] {
        InitOrvixResources();
        return !QIcon(QStringLiteral(":/icons/play.svg")).pixmap(16, 16).isNull();
    }();
    return can;
}

QIcon Load(const Picture& p) {
    const QString file = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(p.file));
    // Each picture falls back on its own when its file is absent, even while the engine works.
    if (CanDrawPictures() && QFile::exists(file)) {
        return QIcon(file);
    }
    return QApplication::style()->standardIcon(p.fallback);
}

// Pictures of the records: call types, the recording, the categories.
const Picture kRecordPictures[12] = {
    {"call-in", QStyle::SP_ArrowDown},   {"call-out", QStyle::SP_ArrowUp},
    {"note", QStyle::SP_FileIcon},       {"phone", QStyle::SP_FileIcon},
    {"phone", QStyle::SP_FileIcon},      {"phone", QStyle::SP_FileIcon},
    {"phone", QStyle::SP_FileIcon},      {"phone", QStyle::SP_FileIcon},
    {"phone", QStyle::SP_FileIcon},      {"card", QStyle::SP_DriveHDIcon},
    {"message", QStyle::SP_MediaVolume}, {"all", QStyle::SP_FileDialogListView},
};

// Only the tree holds the recorder, which puts its command pictures one index after those of the
// cells.
const Picture kRecorderPicture = {"device", QStyle::SP_ComputerIcon};

// Pictures of the commands.
const Picture kCommandPictures[13] = {
    {"play", QStyle::SP_MediaPlay},
    {"delete", QStyle::SP_TrashIcon},
    {"mark", QStyle::SP_DialogApplyButton},
    {"backup", QStyle::SP_DialogSaveButton},
    {"contact", QStyle::SP_FileDialogContentsView},
    {"excel", QStyle::SP_FileDialogDetailedView},
    {"query", QStyle::SP_FileDialogContentsView},
    {"refresh", QStyle::SP_BrowserReload},
    {"trigger", QStyle::SP_MessageBoxWarning},
    {"call-missed", QStyle::SP_MessageBoxCritical},
    {"phone", QStyle::SP_FileIcon},
    {"phone", QStyle::SP_FileIcon},
    {"phone", QStyle::SP_FileIcon},
};

const Picture kImportPicture = {"import", QStyle::SP_DirOpenIcon};
const Picture kClearPicture = {"clear", QStyle::SP_DialogResetButton};

// The count must match the table's size; callers pass the array bounds as literals.
void Append(std::vector<QIcon>& list, const Picture* pictures, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        list.push_back(Load(pictures[i]));
    }
}

}  // namespace

const std::vector<QIcon>& CellImages() {
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> list;
        Append(list, kRecordPictures, 12);
        Append(list, kCommandPictures, 13);
        return list;
    }();
    return images;
}

const std::vector<QIcon>& TreeImages() {
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> list;
        Append(list, kRecordPictures, 12);
        list.push_back(Load(kRecorderPicture));
        Append(list, kCommandPictures, 13);
        return list;
    }();
    return images;
}

const std::vector<QIcon>& ToolbarImages() {
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> list;
        Append(list, kCommandPictures, 13);
        list.push_back(Load(kImportPicture));
        list.push_back(Load(kClearPicture));
        return list;
    }();
    return images;
}

}  // namespace orvix::gui
