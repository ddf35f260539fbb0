#pragma once
// Command ids of the menus, toolbars and context menus. Menu and toolbar actions carry their id
// (QAction::data) and every window dispatches them through one OnCommand(int id).
namespace orvix::gui {

enum CommandId : int {
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,

    ID_LANG_SIMPLIFIED = 32776,
    ID_LANG_TRADITIONAL = 32777,
    ID_LANG_ENGLISH = 32778,
    ID_LANG_ARABIC = 32792,

    ID_SYNC_RECORDS = 32774,
    ID_REPAIR_DATABASE = 32800,
    ID_SHOW_CARD = 32788,
    ID_SHOW_BACKUP_0 = 32789,
    ID_SHOW_BACKUP_1 = 32794,
    ID_AUTO_BACKUP = 32787,
    ID_BACKUP_FOLDER = 32790,

    ID_QUERY = 32771,
    ID_PLAY = 32772,
    ID_DELETE = 32773,
    ID_REFRESH = 32775,
    ID_BACKUP = 32779,
    ID_EXPORT_EXCEL = 32780,
    ID_OUTLOOK_NAMES = 32781,
    ID_MARK = 32783,
    ID_EMAIL = 32784,
    ID_BACKUP_SELECTED = 32793,
    ID_EXPORT_WAV = 32795,
    ID_EMAIL_AS_RECORDED = 32796,
    ID_IMPORT = 32798,
    ID_CLEAR_IMPORTED = 32799,
};

}  // namespace orvix::gui
