#pragma once
// The information page: the web page named by the "Web" setting (from its first "http://" on),
// in an embedded browser when the browser module sits beside the program, else as a link that
// opens the system browser. Blank when the setting holds no "http://". The address is read once;
// the browser (and its module) is loaded when the page is first shown, so a start without it costs
// nothing. UI thread.
#include <QString>
#include <QWidget>

namespace orvix::gui {

class CInfoPane : public QWidget {
    Q_OBJECT
public:
    explicit CInfoPane(QWidget* parent = nullptr);

    // The address taken from a "Web" setting: from the first "http://" to the end, else empty.
    static QString AddressFromSetting(const QString& web);
    QString Address() const { return address_; }
    QWidget* Browser() const { return browser_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MakeBrowser();

    QString address_;
    QWidget* browser_ = nullptr;
};

}  // namespace orvix::gui
