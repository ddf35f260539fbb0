#pragma once
// A child page that scrolls its content when it is smaller than the content's own size (its
// template). Scroll positions count steps of 32 pixels; every resize goes back to the top left
// and works the ranges out again, so a page exactly as large as its template can still move one
// step. A size grip sits in the bottom-right corner while nothing needs scrolling. UI thread only.
#include <QAbstractScrollArea>

class QSizeGrip;

namespace orvix::gui {

class CScrollDialog : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kStep = 32;

    explicit CScrollDialog(QWidget* parent = nullptr);

    // The widget that holds the page's controls, sized to the template.
    QWidget* Content() const { return content_; }

    int HorizontalRange() const { return hRange_; }
    int VerticalRange() const { return vRange_; }
    int HorizontalPosition() const;
    int VerticalPosition() const;
    bool GripShown() const;

protected:
    // Takes the content's present size as the template; call once the content is built.
    void InitScrollDialog();
    // Takes the content's size again once its texts changed (another language, longer words).
    void RefitTemplate();
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRanges();
    void PlaceContent();

    QWidget* content_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QSize template_;
    int hRange_ = 0;
    int vRange_ = 0;
    bool initialised_ = false;
};

}  // namespace orvix::gui
