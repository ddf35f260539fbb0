/*
 * Shows a recording's waveform above a strip of time texts: selection start, end and length, the
 * play position and the total. Drawing threads write columns into an off-screen surface image
 * through DrawSamples, and RequestUpdate folds their many repaint requests into a few queued ones
 * on the UI thread. The surface is guarded by surfaceLock_ when one is set, and by nothing when it
 * is not. A mouse drag sets an anchor column and a current column, which RedrawTimeStrip turns
 * into selection seconds, and a double click asks for a seek through seekRequested.
 * SetTotalSeconds must come before drags, positions and marks can mean anything, since every
 * seconds-to-pixels step divides by or tests the total.
 */
#include "gui/audio/CWaveformCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "gui/audio/TimeStripText.h"

namespace orvix::gui {

CWaveformCtrl::CWaveformCtrl(QWidget* parent) : QWidget(parent) {
    // paintEvent paints the whole area and strip itself, so Qt can skip erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // a drag released outside goes on when the mouse comes back
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // Fallbacks in order, for systems that lack the first family.
    stripFont_.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("DejaVu Sans")});
    stripFont_.setPixelSize(14);  // a 16-pixel character cell
    SetBkColor(QColor(0, 0, 0));
    // The order matters: ArrangeStrip sets stripHeight_, which RecreateSurface needs for
    // areaHeight_, and RedrawTimeStrip then fills the strip items that paintEvent lays out.
    ArrangeStrip();
    RecreateSurface();
    RedrawTimeStrip();
}

CWaveformCtrl::~CWaveformCtrl() = default;

// With no mutex set, this returns a lock that owns nothing, so every caller can take the lock the
// same way either way.
std::unique_lock<std::mutex> CWaveformCtrl::LockSurface() const {
    return surfaceLock_ != nullptr ? std::unique_lock<std::mutex>(*surfaceLock_)
                                   : std::unique_lock<std::mutex>();
}

// True when the surface sizes already match the widget's; Reset and resizeEvent use it to skip
// rebuilding, which would wipe a drawn waveform.
bool CWaveformCtrl::GeometryIsCurrent() const {
    return width_ == std::max(width(), 0) && areaHeight_ == std::max(height() - stripHeight_, 0);
}

void CWaveformCtrl::ArrangeStrip() {
    // Measured with the widest times the recording can show, so that the rows stay put while
    // the position runs and the waveform above keeps its height.
    const int widest = std::max(totalSeconds_, 0);
    const QStringList items = TimeStripItems(widest, widest, widest, widest, widest);
    arrangement_ = ArrangeTimeStrip(stripFont_, items, std::max(width(), 0));
    // Five pixels above the rows and four below. For example, two rows with a line spacing of 17
    // give 5 + 34 + 4 = 43, never less than kStripHeight.
    const int rowsHeight =
        5 + arrangement_.rows * QFontMetrics(arrangement_.font).lineSpacing() + 4;
    stripHeight_ = std::max(kStripHeight, rowsHeight);
}

std::vector<QRect> CWaveformCtrl::StripItemRects() const {
    const QFontMetrics metrics(arrangement_.font);
    const int count = static_cast<int>(stripItems_.size());
    std::vector<QRect> rects;
    // Items go in rows of perRow, and each row is centred. For a width of 400 and a row 300 wide,
    // the first item starts at x = 50; right-to-left layouts mirror each x.
    for (int first = 0; first < count; first += arrangement_.perRow) {
        const int row = first / arrangement_.perRow;
        const int rowWidth =
            TimeStripRowWidth(arrangement_, stripItems_, first, arrangement_.perRow);
        int x = std::max((width_ - rowWidth) / 2, 0);
        const int y = areaHeight_ + 5 + row * metrics.lineSpacing();
        for (int i = first; i < std::min(first + arrangement_.perRow, count); ++i) {
            // An item is cut to the width left in the row; paintEvent then elides its text to fit.
            const int w = std::min(metrics.horizontalAdvance(stripItems_[i]), width_ - x);
            const int left = layoutDirection() == Qt::RightToLeft ? width_ - x - w : x;
            rects.emplace_back(left, y, std::max(w, 0), metrics.height());
            x += w + arrangement_.gap;
        }
    }
    return rects;
}

void CWaveformCtrl::RecreateSurface() {
    auto lock = LockSurface();
    width_ = std::max(width(), 0);
    areaHeight_ = std::max(height() - stripHeight_, 0);
    // The surface is two pixels shorter than the area. A zero or negative size leaves a null
    // image, which every drawing path checks before use.
    const int surfaceHeight = areaHeight_ - 2;
    if (width_ > 0 && surfaceHeight > 0) {
        surface_ = QImage(width_, surfaceHeight, QImage::Format_RGB32);
        surface_.fill(Qt::black);
    } else {
        surface_ = QImage();
    }
}

void CWaveformCtrl::RequestUpdate() {
    // Seconds arrive by the thousand while a long recording is drawn: show them a few dozen
    // times a second, not after each one.
    if (!updatePending_.exchange(true)) {
        // A member, not a lambda: nothing the drawing thread made travels with the call.
        QMetaObject::invokeMethod(this, &CWaveformCtrl::ScheduleRepaint, Qt::QueuedConnection);
    }
}

void CWaveformCtrl::ScheduleRepaint() {
    // Waiting kFillRepaintMs gathers every column drawn in that time into one repaint.
    QTimer::singleShot(kFillRepaintMs, this, [this] {
        updatePending_ = false;
        update();
    });
}

void CWaveformCtrl::Reset() {
    // A hidden widget learns its new size only when shown; the owner draws after a reset.
    if (!GeometryIsCurrent()) {
        RecreateSurface();
    }
    anchorX_ = anchorY_ = currentX_ = currentY_ = 0;
    dragging_ = false;
    anchorShown_ = false;
    totalSeconds_ = 0;
    positionSeconds_ = 0;
    selectionStartSeconds_ = selectionEndSeconds_ = selectionLengthSeconds_ = 0;
    cursorX_ = 0;
    cursorShown_ = false;
    markStartSeconds_ = markEndSeconds_ = 0;
    {
        auto lock = LockSurface();
        if (!surface_.isNull()) {
            surface_.fill(Qt::black);
        }
    }
    RedrawTimeStrip();
    update();
}

void CWaveformCtrl::SetTotalSeconds(int seconds) {
    totalSeconds_ = seconds;
    const int before = stripHeight_;
    ArrangeStrip();
    // Longer times can need more strip rows, which shrinks the waveform area; the rebuilt surface
    // is blank.
    if (stripHeight_ != before) {
        RecreateSurface();
    }
}

void CWaveformCtrl::SetMarkedSegment(int startSeconds, int endSeconds) {
    markStartSeconds_ = startSeconds;
    markEndSeconds_ = endSeconds;
    // A mark with start >= end, or with no known length, is stored but not painted.
    if (startSeconds >= endSeconds || totalSeconds_ <= 0) {
        return;
    }
    auto lock = LockSurface();
    if (surface_.isNull()) {
        return;
    }
    // For example, a width of 600 and 120 seconds give 5 px per second, so a mark from 10 to 20 s
    // fills x 50 to 100.
    const double perSecond = static_cast<double>(width_) / totalSeconds_;
    const float xs = static_cast<float>(perSecond * startSeconds);
    const int left = static_cast<int>(xs);
    const int bandWidth = static_cast<int>(perSecond * endSeconds - xs);
    QPainter painter(&surface_);
    painter.fillRect(QRect(left, 0, bandWidth, surface_.height()), MarkColour());
}

void CWaveformCtrl::DrawSamples(int count, const int16_t* samples, int second, int seconds) {
    if (surface_.isNull()) {
        return;
    }
    // Takes no lock of its own, and reuses spans_ from call to call. Each span sets one column
    // from top to bottom inclusive.
    WaveformBuilder builder(width_, areaHeight_, surface_.height());
    builder.BuildSecond(samples, count, second, seconds, spans_);
    const QRgb wave = WaveColour().rgb();
    for (const WaveformSpan& span : spans_) {
        for (int y = span.top; y <= span.bottom; ++y) {
            // The surface is Format_RGB32, so each scan line is an array of QRgb.
            reinterpret_cast<QRgb*>(surface_.scanLine(y))[span.x] = wave;
        }
    }
    RequestUpdate();
}

void CWaveformCtrl::RedrawWaveform() {
    // Drawing threads may call this, so the call is posted to the widget's own thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &CWaveformCtrl::RedrawWaveform, Qt::QueuedConnection);
        return;
    }
    cursorShown_ = false;
    update();
}

void CWaveformCtrl::SetPlayPosition(int seconds, int totalSeconds) {
    positionSeconds_ = seconds;
    // x = width / total × seconds: a width of 600, a total of 120 and 30 s give 150. A total of 0
    // puts the cursor at 0.
    const float x = totalSeconds > 0
                        ? static_cast<float>(static_cast<double>(width_) / totalSeconds * seconds)
                        : 0.0f;
    cursorX_ = static_cast<int>(x);
    cursorShown_ = true;
    RedrawTimeStrip();
    update();
}

int CWaveformCtrl::SecondsAt(int x) const {
    if (width_ <= 0) {
        return 0;
    }
    // Truncates toward zero: x = 150 at a width of 600 over 120 s gives second 30.
    return static_cast<int>(static_cast<double>(x) / width_ * totalSeconds_);
}

void CWaveformCtrl::RedrawTimeStrip() {
    // The drag may run either way, so the band spans from the lesser column to the greater. The
    // length is converted from the pixel difference, so it may differ by one from end minus start.
    const int lo = std::min(anchorX_, currentX_);
    const int hi = std::max(anchorX_, currentX_);
    selectionStartSeconds_ = SecondsAt(lo);
    selectionEndSeconds_ = SecondsAt(hi);
    selectionLengthSeconds_ = SecondsAt(hi - lo);
    const int before = stripHeight_;
    ArrangeStrip();  // the labels may be those of another language now
    if (stripHeight_ != before) {
        RecreateSurface();
        update();
    }
    stripItems_ = TimeStripItems(selectionStartSeconds_, selectionEndSeconds_,
                                 selectionLengthSeconds_, positionSeconds_, totalSeconds_);
    stripText_ = TimeStripText(selectionStartSeconds_, selectionEndSeconds_,
                               selectionLengthSeconds_, positionSeconds_, totalSeconds_);
    // Repaints only the strip below the waveform.
    update(0, areaHeight_, width(), stripHeight_);
}

void CWaveformCtrl::SetBkColor(const QColor& colour) {
    background_ = colour;
    update();
}

QImage CWaveformCtrl::SurfaceSnapshot() const {
    auto lock = LockSurface();
    return surface_.copy();
}

std::pair<int, int> CWaveformCtrl::SelectionBand() const {
    // No band when both columns are 0 (no press since the reset) or when they are equal (a click
    // without a drag).
    if ((anchorX_ == 0 && currentX_ == 0) || anchorX_ == currentX_) {
        return {0, 0};
    }
    return {std::min(anchorX_, currentX_), std::max(anchorX_, currentX_)};
}

void CWaveformCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int surfaceHeight = std::max(areaHeight_ - 2, 0);
    painter.fillRect(0, 0, width_, areaHeight_, background_);
    painter.setPen(FrameColour());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width_ - 1, areaHeight_ - 1);
    {
        auto lock = LockSurface();
        if (!surface_.isNull()) {
            painter.drawImage(0, 0, surface_);
            auto [first, last] = SelectionBand();
            if (last > first) {
                // The selection is shown by inverting a copy of its columns.
                QImage band = surface_.copy(first, 0, last - first, surface_.height());
                band.invertPixels();
                painter.drawImage(first, 0, band);
            }
        }
    }
    if (anchorShown_ && surfaceHeight > 0) {
        painter.setPen(QPen(AnchorColour(), 1, Qt::DashLine));
        painter.drawLine(anchorX_, 0, anchorX_, surfaceHeight - 1);
    }
    if (cursorShown_ && surfaceHeight > 0) {
        painter.setPen(CursorColour());
        painter.drawLine(cursorX_, 0, cursorX_, surfaceHeight - 1);
    }
    // The strip is cleared and redrawn in full on each paint.
    painter.fillRect(0, areaHeight_, width_, stripHeight_, background_);
    painter.setPen(Qt::white);
    painter.setFont(arrangement_.font);
    const QFontMetrics metrics(arrangement_.font);
    const std::vector<QRect> rects = StripItemRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const QString& item = stripItems_[static_cast<int>(i)];
        const QString shown = metrics.horizontalAdvance(item) > rects[i].width()
                                  ? metrics.elidedText(item, Qt::ElideRight, rects[i].width())
                                  : item;
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
    }
}

void CWaveformCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeStrip();
    // ArrangeStrip runs first because the strip's height depends on the width.
    if (GeometryIsCurrent()) {
        return;  // the size a reset already took over while the widget was hidden
    }
    RecreateSurface();
    RedrawTimeStrip();
    update();
}

void CWaveformCtrl::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    // With no recording loaded, a press only takes focus.
    if (totalSeconds_ == 0) {
        return;
    }
    const QPoint p = event->position().toPoint();
    cursorShown_ = false;
    // A press sets the anchor and the current column to the same x, so the band starts empty.
    anchorX_ = currentX_ = previousX_ = p.x();
    anchorY_ = currentY_ = previousY_ = p.y();
    dragging_ = true;
    anchorShown_ = true;
    RedrawTimeStrip();
    update();
}

void CWaveformCtrl::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    event->accept();
    const QPoint p = event->position().toPoint();
    // Outside the control the mouse belongs to other windows, even while the button is held.
    if (totalSeconds_ == 0 || !dragging_ || !rect().contains(p)) {
        return;
    }
    currentX_ = p.x();
    currentY_ = p.y();
    // Dragging left keeps the dashed anchor line, marking the band's right edge.
    if (currentX_ > anchorX_) {
        anchorShown_ = false;  // the band now starts at the anchor column
    }
    RedrawTimeStrip();
    previousX_ = currentX_;
    previousY_ = currentY_;
    update();
}

void CWaveformCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    event->accept();
    // A release outside the control is not ours: the drag goes on when the mouse comes back.
    if (event->button() == Qt::LeftButton && totalSeconds_ != 0 &&
        rect().contains(event->position().toPoint())) {
        dragging_ = false;
    }
}

void CWaveformCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not the default handling, which would start a new selection as a press does.
    event->accept();
    // Seeks need a loaded recording, a parent to handle them and a nonzero width for SecondsAt.
    if (event->button() != Qt::LeftButton || totalSeconds_ < 1 || parentWidget() == nullptr ||
        width_ <= 0) {
        return;
    }
    const int second = SecondsAt(event->position().toPoint().x());
    // Emitted through the queue, so the seek runs after this event handler has returned.
    QMetaObject::invokeMethod(
        this, [this, second] { emit seekRequested(second); }, Qt::QueuedConnection);
}

}  // namespace orvix::gui
