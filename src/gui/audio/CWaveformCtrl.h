#pragma once
// The waveform display of the player: the recording drawn one second at a time into an off-screen
// surface, the marked segment as a band behind it, the play cursor, a selection dragged with the
// mouse (shown inverted) and a strip of five times underneath, in as many rows as its width needs.
// It knows nothing of files or codings: the owner hands it lengths in seconds and PCM. A double
// click asks the owner to play from the clicked second (seekRequested, always delivered later
// through the event loop).
//
// Threads: DrawSamples may be called from any thread while the caller holds the surface lock
// given to SetSurfaceLock; RedrawWaveform from any thread. Everything else on the UI thread.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/audio/WaveformBuilder.h"
#include "gui/audio/TimeStripText.h"

namespace orvix::gui {

class CWaveformCtrl : public QWidget {
    Q_OBJECT
public:
    // Height of a one-row time strip; a narrow control gives its strip more rows.
    static constexpr int kStripHeight = 25;
    // While samples are drawn, the screen follows at most this often.
    static constexpr int kFillRepaintMs = 40;

    explicit CWaveformCtrl(QWidget* parent = nullptr);
    ~CWaveformCtrl() override;

    // The owner's lock that serialises drawing into the surface with painting and resizing.
    // Without one (a control used on the UI thread alone) nothing is locked.
    void SetSurfaceLock(std::mutex* lock) { surfaceLock_ = lock; }

    // Clears the selection, lengths, cursor and mark and blanks the surface.
    void Reset();
    // May change the strip's rows (a recording of 100 hours or more has wider times), which
    // blanks the surface: call it before drawing.
    void SetTotalSeconds(int seconds);
    // Paints the mark band into the surface when start < end and a length is known.
    void SetMarkedSegment(int startSeconds, int endSeconds);
    // Draws `count` samples as second `second` of `seconds` into the surface; the screen follows
    // through the event loop. The caller holds the surface lock.
    void DrawSamples(int count, const int16_t* samples, int second, int seconds);
    // Shows the surface alone: the play cursor goes away.
    void RedrawWaveform();
    void SetPlayPosition(int seconds, int totalSeconds);
    // Takes the times and labels afresh. When new labels change the strip's rows, the surface is
    // blanked at its new height and the owner draws again.
    void RedrawTimeStrip();
    void SetBkColor(const QColor& colour);

    int GetSelectionStartSeconds() const { return selectionStartSeconds_; }
    int GetSelectionEndSeconds() const { return selectionEndSeconds_; }

    // State as drawn, for the owner and for tests.
    int TotalSeconds() const { return totalSeconds_; }
    int PositionSeconds() const { return positionSeconds_; }
    int SelectionLengthSeconds() const { return selectionLengthSeconds_; }
    int CursorX() const { return cursorX_; }
    bool CursorShown() const { return cursorShown_; }
    bool IsDragging() const { return dragging_; }
    int MarkStartSeconds() const { return markStartSeconds_; }
    int MarkEndSeconds() const { return markEndSeconds_; }
    const QString& StripText() const { return stripText_; }
    int WaveWidth() const { return width_; }
    int WaveHeight() const { return areaHeight_; }
    int StripHeight() const { return stripHeight_; }
    // The strip's items as drawn, their font and their rectangles (mirrored in a right-to-left
    // layout); an item wider than its rectangle is cut with "…".
    const QStringList& StripItems() const { return stripItems_; }
    const QFont& StripFont() const { return arrangement_.font; }
    std::vector<QRect> StripItemRects() const;
    // A copy of the surface, taken under the surface lock.
    QImage SurfaceSnapshot() const;
    // Columns [first, last) shown inverted, empty when there is no selection band.
    std::pair<int, int> SelectionBand() const;

    static QColor WaveColour() { return QColor(0, 255, 0); }
    static QColor CursorColour() { return QColor(0, 0, 255); }
    static QColor AnchorColour() { return QColor(255, 0, 255); }
    static QColor FrameColour() { return QColor(128, 64, 0); }
    static QColor MarkColour() { return QColor(128, 100, 100); }

signals:
    // The second to play from, after a double click.
    void seekRequested(int second);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::unique_lock<std::mutex> LockSurface() const;
    bool GeometryIsCurrent() const;
    // Chooses the strip's rows for the current width, labels and total length.
    void ArrangeStrip();
    void RecreateSurface();
    void RequestUpdate();
    void ScheduleRepaint();  // UI thread
    int SecondsAt(int x) const;

    std::mutex* surfaceLock_ = nullptr;
    QImage surface_;  // the waveform surface, guarded by the surface lock
    std::vector<WaveformSpan> spans_;
    std::atomic<bool> updatePending_{false};

    // Geometry, written under the surface lock on the UI thread.
    int width_ = 0;
    int areaHeight_ = 0;

    QColor background_{0, 0, 0};
    QFont stripFont_;
    QString stripText_;
    QStringList stripItems_;
    TimeStripArrangement arrangement_;
    int stripHeight_ = kStripHeight;

    int anchorX_ = 0;
    int anchorY_ = 0;
    int currentX_ = 0;
    int currentY_ = 0;
    int previousX_ = 0;
    int previousY_ = 0;
    bool dragging_ = false;
    bool anchorShown_ = false;  // the dashed line of a fresh click, until the band covers it
    int totalSeconds_ = 0;
    int positionSeconds_ = 0;
    int selectionStartSeconds_ = 0;
    int selectionEndSeconds_ = 0;
    int selectionLengthSeconds_ = 0;
    int cursorX_ = 0;
    bool cursorShown_ = false;
    int markStartSeconds_ = 0;
    int markEndSeconds_ = 0;
};

}  // namespace orvix::gui
