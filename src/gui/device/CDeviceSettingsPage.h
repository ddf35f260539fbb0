#pragma once
// The recorder's settings page (dialog 142): reads every parameter from the recorder through the
// device library, lets the user edit them and writes them back as one record. The controls are
// the only copy of the values, but for the parts of a date being read, which are set together. A
// write whose values lie outside their ranges (DeviceParameters.h) is refused, saying which. The
// frame hands it the library's notifications; a read or write that gets no final answer ends
// after eight seconds (timer 100). It is the context's device listener while it exists. UI thread
// only.
#include <QTimer>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "device/OrvixDevice.h"
#include "gui/device/CScrollDialog.h"
#include "gui/views/ViewContext.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace orvix {
class DeviceLibrary;
struct DeviceParameterProblem;
}  // namespace orvix

namespace orvix::gui {

class COrvixView;

class CDeviceSettingsPage : public CScrollDialog, public DeviceListener {
    Q_OBJECT
public:
    static constexpr int kIdd = 142;
    static constexpr int kReadButton = 1061;
    static constexpr int kWriteButton = 1062;
    static constexpr int kTimeoutMs = 8000;

    CDeviceSettingsPage(ViewContext& context, DeviceLibrary& device, QWidget* parent = nullptr);
    ~CDeviceSettingsPage() override;

    // Every text from the current language; the drop-downs keep their selected index.
    void RefreshTexts();

    void OnDeviceConnection(bool connected) override;
    void OnDeviceParameter(int number, int value) override;
    void OnDeviceWritten(int requestNumber) override;
    void OnCommand(int id);
    void OnTimer(int id);

    // The control with this id (tests, and the frame's look-ups).
    QWidget* Control(int id) const;
    QTimer& Timer100() { return timer100_; }
    uint32_t RequestNumber() const { return requestNumber_; }

    // The record the controls describe now, as a write would send it.
    tagDeviceParameters ParametersFromControls() const;

protected:
    // The view announces a new language this way to every device page.
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    QGroupBox* AddGroup(int id);
    QLabel* AddLabel(QGridLayout* grid, int row, int id, int column);
    QComboBox* AddCombo(QGridLayout* grid, int row, int id);
    QLineEdit* AddEdit(QGridLayout* grid, int row, int id, int rangeId);
    void EnableControls(bool enable);
    void ReadAll();
    void WriteAll();
    void ReadPosted();
    void ClearValues();
    void ClearDateParts();
    void ShowRefusal(const DeviceParameterProblem& problem);
    int Index(int id) const;
    int Integer(int id) const;
    void Select(int id, int index);

    ViewContext& context_;
    DeviceLibrary& device_;
    std::map<int, QWidget*> controls_;
    std::map<int, QGroupBox*> groups_;
    std::map<int, QLabel*> labels_;  // label id -> label, texts set by RefreshTexts
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    std::array<std::optional<int>, 3> dateParts_;  // year, month, day of a read, until all are in
    QTimer timer100_;
    uint32_t requestNumber_ = 0;
};

// Makes the settings page, talking to `device`, the view's device page of device type 0.
void InstallDeviceSettingsPage(COrvixView& view, ViewContext& context, DeviceLibrary& device);

}  // namespace orvix::gui
