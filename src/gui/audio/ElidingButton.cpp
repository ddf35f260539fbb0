#include "gui/audio/ElidingButton.h"

#include <QEvent>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>

namespace orvix::gui {

namespace {

// Blank kept on each side of the text while there is room, so that it does not crowd the frame.
constexpr int kTextPadding = 4;

}  // namespace

ElidingButton::ElidingButton(QWidget* parent) : QPushButton(parent) {}

void ElidingButton::SetFullText(const QString& text) {
    setText(text);
    SyncToolTip();
}

int ElidingButton::FrameWidth() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 200, std::max(height(), 1));
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return option.rect.width() - contents.width();
}

int ElidingButton::TextRoom() const {
    return std::max(width() - FrameWidth(), 0);
}

int ElidingButton::WidthFor(const QString& text) const {
    return LeastWidthFor(text) + 2 * kTextPadding;
}

int ElidingButton::LeastWidthFor(const QString& text) const {
    return fontMetrics().horizontalAdvance(text) + FrameWidth();
}

QString ElidingButton::ShownText() const {
    const int room = TextRoom();
    if (fontMetrics().horizontalAdvance(text()) <= room) {
        return text();
    }
    const QString elided = fontMetrics().elidedText(text(), Qt::ElideRight, room);
    // Too narrow even for the ellipsis: it still says that something is cut.
    return elided.isEmpty() ? QString(QChar(0x2026)) : elided;
}

void ElidingButton::SyncToolTip() {
    setToolTip(ShownText() == text() ? QString() : text());
}

QString ElidingButton::HoverText() const {
    if (keyHint_.isEmpty()) {
        return toolTip();
    }
    return QStringLiteral("%1 (%2)").arg(text(), keyHint_);
}

bool ElidingButton::event(QEvent* event) {
    // toolTip() keeps saying only whether the text is cut; the key joins it when shown.
    if (event->type() == QEvent::ToolTip && !keyHint_.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), HoverText(), this);
        return true;
    }
    return QPushButton::event(event);
}

void ElidingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidingButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    SyncToolTip();
}

void ElidingButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        SyncToolTip();
    }
}

}  // namespace orvix::gui
