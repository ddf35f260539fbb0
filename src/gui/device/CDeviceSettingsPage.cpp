/*
 * Builds the recorder settings page from id tables and keeps its controls in step with the device
 * library. Each record field is tied to one control by kFields, in record order.
 * ParametersFromControls walks that table to build the record a write sends. OnDeviceParameter
 * walks it the other way, through FieldOfNumber, to show each value a read reports. A read or
 * write disables the controls in kEnabledTogether and starts timer100_; the final notification
 * (parameter 30, or a written answer with the matching request number) or the timeout enables them
 * again. Texts come from the language tables through RefreshTexts, which runs again on every
 * language change.
 */
#include "gui/device/CDeviceSettingsPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "core/device/DeviceLibrary.h"
#include "core/device/DeviceParameters.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/views/COrvixView.h"

namespace orvix::gui {

namespace {

// The ids of the date picker, time picker and volts edit, which the tables below name more than
// once; the two text ids are the messages of ShowRefusal.
constexpr int kDate = 1007;
constexpr int kTime = 1009;
constexpr int kVolts = 1065;
constexpr int kOutOfRangeText = 350;
constexpr int kNoValueText = 351;

// Label, group and button ids and their language texts.
constexpr std::pair<int, int> kTexts[] = {
    {1063, 32},  {1064, 33},  {1008, 34},  {1011, 39},  {1012, 40},  {1014, 35},  {1020, 38},
    {1017, 41},  {1039, 51},  {1024, 42},  {1025, 43},  {1027, 44},  {1029, 45},  {1031, 46},
    {1033, 47},  {1035, 48},  {1037, 49},  {1038, 50},  {1040, 52},  {1016, 36},  {1018, 37},
    {1075, 123}, {1049, 125}, {1073, 126}, {1051, 127}, {1057, 128}, {1059, 129}, {1067, 130},
    {1069, 131}, {1071, 132}, {1061, 53},  {1062, 54},
};

// Range texts beside edits: a format with the language text that fills its "%s" (0: fixed).
struct RangeText {
    int id;
    // %1 takes the language text, and the range in brackets stays as written.
    const char* format;
    int textId;
};
// Each id here is passed as the range id of an edit in BuildControls, so labels_ already holds it
// when RefreshTexts looks it up.
constexpr RangeText kRangeTexts[] = {
    {1046, "%1 (5-55)", 80},
    {1066, "%1 (5-99)", 79},
    {1023, "%1 (0-20)", 80},
};

// Every control that a read, a write or a connection enables and disables together.
constexpr int kEnabledTogether[] = {1007, 1009, 1015, 1065, 1019, 1021, 1010, 1013, 1045, 1026,
                                    1028, 1030, 1032, 1034, 1036, 1041, 1042, 1043, 1044, 1050,
                                    1074, 1052, 1058, 1060, 1068, 1070, 1072, 1061, 1062};

// Every line edit of the page. ClearValues empties these before a read, so a value the read does
// not report stays blank instead of showing the old one; each must be a QLineEdit, as ClearValues
// casts without a check.
constexpr int kClearedEdits[] = {1065, 1019, 1030, 1032, 1042, 1043};

// The numbers from first to last, both included, as drop-down items: Numbers(5, 20) gives 16 items
// with "5" at index 0.
QStringList Numbers(int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n) {
        items << QString::number(n);
    }
    return items;
}

// One item per language text, in the order given.
QStringList Texts(std::initializer_list<int> ids) {
    QStringList items;
    for (int id : ids) {
        items << Lang(id);
    }
    return items;
}

// The items of each drop-down by control id, rebuilt by RefreshTexts at every language change. The
// selected index is what a write sends and what a read selects, so the item order is the value
// order. An id with no case, such as a line edit, gets an empty list.
QStringList ComboItems(int id) {
    switch (id) {
        case 1010:
            return Texts({61, 62, 63});
        case 1013:
            return Texts({57, 58});
        case 1015:
        case 1044:
        case 1074:
            return Texts({56, 55});
        case 1021:
            return Numbers(1, 6);
        case 1045:
            return Texts({64, 65, 66, 171});
        case 1026:
            return Texts({59, 60});
        case 1028:
            return Texts({59, 60, 23});
        case 1034:
            return Texts({67, 68, 69, 70, 71, 72, 73});
        case 1036:
            return Texts({67, 74, 75, 76, 77, 78});
        case 1041:
            return Texts({55, 56});
        case 1050:
            return Texts({118, 117});
        case 1052:
            return Texts({119, 120, 121});
        case 1058:
            return Texts({122}) + Numbers(2, 7);
        case 1060:
            return Numbers(5, 20);
        case 1068:
        case 1070:
        case 1072:
            return Numbers(0, 9);
        default:
            return {};
    }
}

// How a record field comes from its control, and a parameter notification goes to it.
enum class Kind { Index, Integer, IndexOffset, Volts, Year, Month, Day, Hour, Minute, Reserved };

// Ties one record field to its control; the same entry serves a write (control to value) and a
// read (value to control).
struct Field {
    int control;
    Kind kind;
    // For 1021, which lists "1" to "6" with offset 1, index 0 writes 1 and a read of 6 selects
    // index 5; 1060 lists "5" to "20" with offset 5.
    int offset;  // IndexOffset: the value is the index plus this
};

// In record order.
constexpr Field kFields[ORVIX_DEVICE_PARAMETER_COUNT] = {
    {1015, Kind::Index, 0},       {1045, Kind::Index, 0},       {1030, Kind::Integer, 0},
    {1032, Kind::Integer, 0},     {1028, Kind::Index, 0},       {1026, Kind::Index, 0},
    {1034, Kind::Index, 0},       {1036, Kind::Index, 0},       {1041, Kind::Index, 0},
    {1042, Kind::Integer, 0},     {1043, Kind::Integer, 0},     {1044, Kind::Index, 0},
    {1010, Kind::Index, 0},       {1013, Kind::Index, 0},       {kDate, Kind::Year, 0},
    {kDate, Kind::Month, 0},      {kDate, Kind::Day, 0},        {kTime, Kind::Hour, 0},
    {kTime, Kind::Minute, 0},     {1021, Kind::IndexOffset, 1}, {1019, Kind::Integer, 0},
    {kVolts, Kind::Volts, 0},     {0, Kind::Reserved, 0},       {1050, Kind::Index, 0},
    {1074, Kind::Index, 0},       {1052, Kind::Index, 0},       {1058, Kind::Index, 0},
    {1060, Kind::IndexOffset, 5}, {1068, Kind::Index, 0},       {1070, Kind::Index, 0},
    {1072, Kind::Index, 0},
};

// The language text of the label beside each control that a record field comes from.
constexpr std::pair<int, int> kLabelTexts[] = {
    {1015, 35},  {1045, 41},  {1030, 45},  {1032, 46},  {1028, 44},   {1026, 43},  {1034, 47},
    {1036, 48},  {1041, 49},  {1042, 50},  {1043, 51},  {1044, 52},   {1010, 39},  {1013, 40},
    {kDate, 33}, {kTime, 34}, {1021, 38},  {1019, 37},  {kVolts, 36}, {1050, 125}, {1074, 126},
    {1052, 127}, {1058, 128}, {1060, 129}, {1068, 130}, {1070, 131},  {1072, 132},
};

// The label text that messages use to name a control; a control that is not listed gives an empty
// string.
QString LabelText(int control) {
    for (const auto& [id, textId] : kLabelTexts) {
        if (id == control) {
            return Lang(textId);
        }
    }
    return {};
}

// The field a parameter notification's number stands for; -1 for numbers the page ignores.
int FieldOfNumber(int number) {
    // Read notifications number the fields differently from kFields. 128 stands for the year
    // (field 14) and 129 for the volts (field 21). Numbers 3 to 14 shift down one (3 goes to field
    // 2), as do 20 and 21. Numbers 0, 1, 15 to 18 and 23 to 30 are the field index itself, so
    // month, day, hour and minute arrive as 15 to 18.
    if (number == 128) {
        return 14;
    }
    if (number == 129) {
        return 21;
    }
    // 2 and 19 are skipped because fields 2 and 19 come from 3 and 20, 22 would be the reserved
    // field, and numbers outside 0 to 30 have no field.
    if (number < 0 || number > 30 || number == 2 || number == 19 || number == 22) {
        return -1;
    }
    if ((number >= 3 && number <= 14) || number == 20 || number == 21) {
        return number - 1;
    }
    return number;
}

}  // namespace

CDeviceSettingsPage::CDeviceSettingsPage(ViewContext& context, DeviceLibrary& device,
                                         QWidget* parent)
    : CScrollDialog(parent), context_(context), device_(device) {
    setObjectName(QStringLiteral("deviceSettingsPage"));
    // A white page; labels, groups and buttons fill no background of their own, so they draw
    // on the white.
    Content()->setAutoFillBackground(true);
    QPalette white = Content()->palette();
    white.setColor(QPalette::Window, Qt::white);
    Content()->setPalette(white);
    // The viewport is made white as well, so any area of the view around the content matches the
    // page.
    viewport()->setPalette(white);
    viewport()->setAutoFillBackground(true);

    // RefreshTexts below looks every group, label and control up in the maps that BuildControls
    // fills, so the controls are built first.
    BuildControls();
    InitScrollDialog();
    // From here the context hands device notifications to this page; the destructor takes that
    // back.
    context_.deviceListener = this;
    RefreshTexts();
    // Hours and minutes only, the two parts of the time that ParametersFromControls reads.
    time_->setDisplayFormat(QStringLiteral("hh:mm"));
    // The controls stay disabled until OnDeviceConnection reports a connection.
    EnableControls(false);

    // timer100_ repeats unless it is stopped, so every handler that ends a wait stops it.
    connect(&timer100_, &QTimer::timeout, this, [this] { OnTimer(100); });
}

CDeviceSettingsPage::~CDeviceSettingsPage() {
    // The listener is cleared only while it still points here, so another page that took it over
    // keeps it.
    if (context_.deviceListener == this) {
        context_.deviceListener = nullptr;
    }
}

// Null for an id that BuildControls did not register; the date and time pickers and both buttons
// are registered too.
QWidget* CDeviceSettingsPage::Control(int id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

// The group is kept by id so that RefreshTexts can give it its title.
QGroupBox* CDeviceSettingsPage::AddGroup(int id) {
    auto* group = new QGroupBox(Content());
    group->setObjectName(QStringLiteral("group%1").arg(id));
    groups_[id] = group;
    return group;
}

// The label gets no text here. RefreshTexts sets the text for ids in kTexts and kRangeTexts, and
// any other label keeps the fixed text its caller sets.
QLabel* CDeviceSettingsPage::AddLabel(QGridLayout* grid, int row, int id, int column) {
    auto* label = new QLabel(grid->parentWidget());
    label->setObjectName(QStringLiteral("label%1").arg(id));
    labels_[id] = label;
    grid->addWidget(label, row, column);
    return label;
}

// The combo starts empty and unselected; RefreshTexts adds its items.
QComboBox* CDeviceSettingsPage::AddCombo(QGridLayout* grid, int row, int id) {
    auto* combo = new QComboBox(grid->parentWidget());
    combo->setObjectName(QStringLiteral("control%1").arg(id));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    controls_[id] = combo;
    grid->addWidget(combo, row, 1);
    return combo;
}

// A nonzero rangeId adds that range label in column 2 and keeps it in labels_ for RefreshTexts; 0
// adds no label.
QLineEdit* CDeviceSettingsPage::AddEdit(QGridLayout* grid, int row, int id, int rangeId) {
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QStringLiteral("control%1").arg(id));
    edit->setMaximumWidth(80);
    controls_[id] = edit;
    grid->addWidget(edit, row, 1);
    if (rangeId != 0) {
        AddLabel(grid, row, rangeId, 2);
    }
    return edit;
}

void CDeviceSettingsPage::BuildControls() {
    // Three groups are stacked on one page, followed by the read and write buttons. Every control
    // goes into controls_ under its id, which is what the id tables look up.
    auto* page = new QVBoxLayout(Content());

    QGroupBox* system = AddGroup(1063);
    auto* grid = new QGridLayout(system);
    AddLabel(grid, 0, 1064, 0);
    date_ = new QDateEdit(system);
    date_->setObjectName(QStringLiteral("control%1").arg(kDate));
    // The date is shown in the system's long format and starts at today until a read sets it.
    date_->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
    date_->setAlignment(Qt::AlignRight);
    date_->setDate(QDate::currentDate());
    controls_[kDate] = date_;
    grid->addWidget(date_, 0, 1);
    AddLabel(grid, 1, 1008, 0);
    time_ = new QTimeEdit(system);
    time_->setObjectName(QStringLiteral("control%1").arg(kTime));
    time_->setTime(QTime::currentTime());
    controls_[kTime] = time_;
    grid->addWidget(time_, 1, 1);
    const std::pair<int, int> systemCombos[] = {
        {1011, 1010}, {1012, 1013}, {1014, 1015}, {1020, 1021}, {1017, 1045}};
    // Rows 0 and 1 hold the date and the time, so the combos start at row 2.
    int row = 2;
    for (const auto& [label, combo] : systemCombos) {
        AddLabel(grid, row, label, 0);
        AddCombo(grid, row++, combo);
    }
    AddLabel(grid, row, 1039, 0);
    AddEdit(grid, row, 1043, 0);
    // A fixed text kept out of labels_, so it is never translated.
    auto* reserved = new QLabel(QStringLiteral("% (5-40)"), system);
    grid->addWidget(reserved, row, 2);
    page->addWidget(system);

    QGroupBox* recording = AddGroup(1024);
    grid = new QGridLayout(recording);
    row = 0;
    // {label, control, range text id}; range 0: a drop-down; -1: an edit with a fixed text.
    const int recordingRows[][3] = {
        {1025, 1026, 0}, {1027, 1028, 0},    {1029, 1030, -1},   {1031, 1032, 1046},
        {1033, 1034, 0}, {1035, 1036, 0},    {1037, 1041, 0},    {1038, 1042, 1066},
        {1040, 1044, 0}, {1016, kVolts, -2}, {1018, 1019, 1023},
    };
    // A positive third value becomes the edit's range label through AddEdit. The value -2 marks
    // the volts edit, whose label 1022 keeps a fixed text because 1022 is not in kTexts.
    for (const auto& r : recordingRows) {
        AddLabel(grid, row, r[0], 0);
        if (r[2] == 0) {
            AddCombo(grid, row, r[1]);
        } else {
            // For -1 and -2 this passes 0, so AddEdit adds no range label and the fixed texts
            // below take column 2.
            AddEdit(grid, row, r[1], r[2] > 0 ? r[2] : 0);
        }
        if (r[2] == -1) {
            grid->addWidget(new QLabel(QStringLiteral("(1-10)"), recording), row, 2);
        } else if (r[2] == -2) {
            QLabel* volts = AddLabel(grid, row, 1022, 2);
            volts->setText(QStringLiteral("V (15-30)"));
        }
        ++row;
    }
    page->addWidget(recording);

    QGroupBox* message = AddGroup(1075);
    grid = new QGridLayout(message);
    const std::pair<int, int> messageCombos[] = {{1049, 1050}, {1073, 1074}, {1051, 1052},
                                                 {1057, 1058}, {1059, 1060}, {1067, 1068},
                                                 {1069, 1070}, {1071, 1072}};
    row = 0;
    for (const auto& [label, combo] : messageCombos) {
        AddLabel(grid, row, label, 0);
        AddCombo(grid, row++, combo);
    }
    page->addWidget(message);

    auto* buttons = new QHBoxLayout();
    // Both buttons send their id to OnCommand, the same path the queued read takes after a
    // connection.
    for (int id : {kReadButton, kWriteButton}) {
        auto* button = new QPushButton(Content());
        button->setObjectName(QStringLiteral("control%1").arg(id));
        controls_[id] = button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // The stretches keep the buttons on the left and the groups at the top when the page is larger
    // than its content.
    buttons->addStretch();
    page->addLayout(buttons);
    page->addStretch();
}

void CDeviceSettingsPage::RefreshTexts() {
    for (const auto& [id, textId] : kTexts) {
        // An id is a group, a label or a button, and the first map that holds it wins.
        if (auto group = groups_.find(id); group != groups_.end()) {
            group->second->setTitle(Lang(textId));
        } else if (auto label = labels_.find(id); label != labels_.end()) {
            label->second->setText(Lang(textId));
        } else if (auto* button = qobject_cast<QPushButton*>(Control(id))) {
            button->setText(Lang(textId));
        }
    }
    for (const RangeText& range : kRangeTexts) {
        // Each range label gets its language text in front of the fixed range, for example text 80
        // followed by " (5-55)".
        labels_[range.id]->setText(QString::fromLatin1(range.format).arg(Lang(range.textId)));
    }
    for (const auto& [id, control] : controls_) {
        // Clearing a combo loses its selection, so the index is saved and restored, and a value
        // read before the language change stays selected; an unselected combo keeps -1.
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const int index = combo->currentIndex();
            combo->clear();
            combo->addItems(ComboItems(id));
            combo->setCurrentIndex(index);
        }
    }
    RefitTemplate();
}

void CDeviceSettingsPage::EnableControls(bool enable) {
    // Every id here is built by BuildControls; Control would return null for any other id.
    for (int id : kEnabledTogether) {
        Control(id)->setEnabled(enable);
    }
}

void CDeviceSettingsPage::OnDeviceConnection(bool connected) {
    // Any pending timeout is dropped whichever way the connection went, so it cannot enable the
    // controls after a disconnection.
    timer100_.stop();
    if (connected) {
        EnableControls(true);
        // Every connection starts a read, once this report has been handled.
        QMetaObject::invokeMethod(this, &CDeviceSettingsPage::ReadPosted, Qt::QueuedConnection);
    } else {
        EnableControls(false);
    }
}

void CDeviceSettingsPage::ReadPosted() {
    OnCommand(kReadButton);
}

void CDeviceSettingsPage::OnCommand(int id) {
    // Any other id does nothing.
    if (id == kReadButton) {
        ReadAll();
    } else if (id == kWriteButton) {
        WriteAll();
    }
}

void CDeviceSettingsPage::OnTimer(int id) {
    // 100 is the only timer. The wait it guards has had no final answer within kTimeoutMs, so the
    // controls come back with whatever values they hold.
    if (id == 100) {
        timer100_.stop();
        EnableControls(true);
    }
}

void CDeviceSettingsPage::ReadAll() {
    // A zero result leaves the controls untouched and enabled, with no wait started.
    if (device_.ReadAll() == 0) {
        return;
    }
    // The old values are cleared first so that a field the read does not report stays blank
    // instead of stale; the date and time pickers keep their values.
    ClearDateParts();
    ClearValues();
    EnableControls(false);
    // The wait ends at notification 30 in OnDeviceParameter, or in OnTimer after eight seconds.
    timer100_.start(kTimeoutMs);
}

void CDeviceSettingsPage::ClearDateParts() {
    // Drops date parts left by an unfinished read, so they are not combined with the parts of the
    // next read.
    for (auto& part : dateParts_) {
        part.reset();
    }
}

void CDeviceSettingsPage::ClearValues() {
    for (const auto& [id, control] : controls_) {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // -1 leaves the combo blank, and Index then returns -1 for its field.
            combo->setCurrentIndex(-1);
        }
    }
    for (int id : kClearedEdits) {
        // The cast holds because kClearedEdits lists only line edits.
        static_cast<QLineEdit*>(Control(id))->clear();
    }
}

void CDeviceSettingsPage::WriteAll() {
    // The record is checked before anything is sent, and a problem stops the write with a message
    // that names the field.
    const tagDeviceParameters parameters = ParametersFromControls();
    if (const auto problem = CheckDeviceParameters(parameters)) {
        ShowRefusal(*problem);
        return;
    }
    // The library fills in requestNumber_. The wait starts only when the call returns nonzero and
    // the number is not the refused one; otherwise the controls stay enabled and no timeout runs.
    if (device_.WriteAll(parameters, requestNumber_) != 0 &&
        requestNumber_ != ORVIX_DEVICE_REFUSED_REQUEST) {
        EnableControls(false);
        timer100_.start(kTimeoutMs);
    }
}

void CDeviceSettingsPage::ShowRefusal(const DeviceParameterProblem& problem) {
    // problem.field indexes kFields, so the message names the control that the value came from.
    const Field& field = kFields[problem.field];
    QWidget* control = Control(field.control);
    QString text;
    // A drop-down has no typed value to show, only that nothing valid is selected.
    if (field.kind == Kind::Index || field.kind == Kind::IndexOffset) {
        text = QStringLiteral("%1\n%2").arg(LabelText(field.control), Lang(kNoValueText));
    } else {
        QString value;
        QString range;
        // The pickers show their text but no range.
        if (field.control == kDate || field.control == kTime) {
            value = field.control == kDate ? date_->text() : time_->text();
        } else {
            // The volts edit holds whole volts while the record and its range hold tenths, so the
            // range is divided by 10: 150 to 300 would read " (15-30)".
            const int scale = field.kind == Kind::Volts ? 10 : 1;
            value = static_cast<QLineEdit*>(control)->text().trimmed();
            range = QStringLiteral(" (%1-%2)")
                        .arg(problem.range.min / scale)
                        .arg(problem.range.max / scale);
        }
        text = QStringLiteral("%1: %2%3\n%4")
                   .arg(LabelText(field.control), value, range, Lang(kOutOfRangeText));
    }
    ShowMessage(this,
                {QMessageBox::Warning, Lang(text::kWriteAllParameters), text, QMessageBox::Ok});
    // Focus goes to the refused control once the message has been closed.
    control->setFocus();
}

int CDeviceSettingsPage::Index(int id) const {
    // The cast assumes the id names a drop-down; the result is -1 when nothing is selected.
    return static_cast<QComboBox*>(Control(id))->currentIndex();
}

int CDeviceSettingsPage::Integer(int id) const {
    // Surrounding spaces are ignored. Text that is empty or not a whole number gives 0, so "12a"
    // gives 0.
    bool ok = false;
    const int value = static_cast<QLineEdit*>(Control(id))->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void CDeviceSettingsPage::Select(int id, int index) {
    auto* combo = static_cast<QComboBox*>(Control(id));
    // A value outside the items, such as 9 for a list of six, leaves the combo blank instead of
    // selecting another item.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

tagDeviceParameters CDeviceSettingsPage::ParametersFromControls() const {
    int32_t values[ORVIX_DEVICE_PARAMETER_COUNT] = {};
    const QDate date = date_->date();
    const QTime time = time_->time();
    // The date and time are read once above, so the year, month and day come from the same date.
    for (int i = 0; i < ORVIX_DEVICE_PARAMETER_COUNT; ++i) {
        const Field& field = kFields[i];
        switch (field.kind) {
            case Kind::Index:
                values[i] = Index(field.control);
                break;
            case Kind::IndexOffset:
                values[i] = Index(field.control) + field.offset;
                break;
            case Kind::Integer:
                values[i] = Integer(field.control);
                break;
            case Kind::Volts:
                // Volts are typed as whole numbers and sent in tenths: "24" becomes 240.
                values[i] = Integer(field.control) * 10;
                break;
            case Kind::Year:
                values[i] = date.year();
                break;
            case Kind::Month:
                values[i] = date.month();
                break;
            case Kind::Day:
                values[i] = date.day();
                break;
            case Kind::Hour:
                values[i] = time.hour();
                break;
            case Kind::Minute:
                values[i] = time.minute();
                break;
            case Kind::Reserved:
                // The reserved field is always sent as zero.
                values[i] = 0;
                break;
        }
    }
    tagDeviceParameters parameters{};
    // The build stops if the record's size ever differs from one int32_t per kFields entry, which
    // the memcpy relies on.
    static_assert(sizeof values == sizeof parameters);
    std::memcpy(&parameters, values, sizeof parameters);
    return parameters;
}

void CDeviceSettingsPage::OnDeviceParameter(int number, int value) {
    // Numbers with no field (-1 from FieldOfNumber) are ignored.
    const int index = FieldOfNumber(number);
    if (index < 0) {
        return;
    }
    const Field& field = kFields[index];
    // Hour and minute are changed on these copies, and the pickers are set below only when the
    // result is valid and differs.
    QDate date = date_->date();
    QTime time = time_->time();
    switch (field.kind) {
        case Kind::Index:
            Select(field.control, value);
            break;
        case Kind::IndexOffset:
            // This reverses the write offset: a 6 for 1021 selects index 5.
            Select(field.control, value - field.offset);
            break;
        case Kind::Integer:
            static_cast<QLineEdit*>(Control(field.control))->setText(QString::number(value));
            break;
        case Kind::Volts:
            // Tenths are shown as whole volts, rounded down: 245 shows 24.
            static_cast<QLineEdit*>(Control(field.control))->setText(QString::number(value / 10));
            break;
        case Kind::Year:
            // Date parts are only stored here; they reach the picker below once they are complete.
            dateParts_[0] = value;
            break;
        case Kind::Month:
            dateParts_[1] = value;
            break;
        case Kind::Day:
            dateParts_[2] = value;
            break;
        case Kind::Hour:
            // Seconds are dropped. An hour outside 0 to 23 makes the copy invalid, so the picker
            // keeps its time.
            time.setHMS(value, time.minute(), 0);
            break;
        case Kind::Minute:
            time.setHMS(time.hour(), value, 0);
            break;
        case Kind::Reserved:
            break;
    }
    // The date is set whole, once its three parts are in (or the read ends): a part set alone
    // would be weighed against the picker's other parts (15 February over 31 January).
    const bool allParts = dateParts_[0] && dateParts_[1] && dateParts_[2];
    // Number 30 ends a read, so any parts that did arrive are used, with the picker's own values
    // for the rest: only a month 2 arriving keeps the picker's year and day.
    if (allParts || (number == 30 && (dateParts_[0] || dateParts_[1] || dateParts_[2]))) {
        date = QDate(dateParts_[0].value_or(date.year()), dateParts_[1].value_or(date.month()),
                     dateParts_[2].value_or(date.day()));
        // The parts are cleared even when the combined date turns out invalid, so the next read
        // starts fresh.
        ClearDateParts();
    }
    // A date or time that does not exist (a 31st of February) leaves the picker as it was.
    if (date.isValid() && date != date_->date()) {
        date_->setDate(date);
    }
    if (time.isValid() && time != time_->time()) {
        time_->setTime(time);
    }
    // 30 is the last field of a read, and its arrival ends the wait.
    if (number == 30) {
        timer100_.stop();
        EnableControls(true);
    }
}

void CDeviceSettingsPage::OnDeviceWritten(int requestNumber) {
    // Only the low 16 bits of the reported number are compared with the number WriteAll stored; an
    // answer to another request leaves the controls disabled until the timeout.
    if (static_cast<uint32_t>(requestNumber & 0xFFFF) == requestNumber_) {
        timer100_.stop();
        EnableControls(true);
    }
}

void InstallDeviceSettingsPage(COrvixView& view, ViewContext& context, DeviceLibrary& device) {
    // With &view as its parent, the page becomes the view's child, and the view takes it as device
    // page 0.
    view.SetDevicePage(0, new CDeviceSettingsPage(context, device, &view));
}

void CDeviceSettingsPage::changeEvent(QEvent* event) {
    // The base class handles the event first, and then every text is set again in the new
    // language.
    CScrollDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        RefreshTexts();
    }
}

}  // namespace orvix::gui
