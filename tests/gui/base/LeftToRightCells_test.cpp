#include "gui/base/LeftToRightCells.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace orvix::gui {
namespace {

// The cell as the delegate draws it in a list of the given direction.
QImage DrawCell(QStyledItemDelegate& delegate, const QString& text, Qt::LayoutDirection direction,
                Qt::Alignment alignment) {
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem(text);
    item->setTextAlignment(alignment);
    model.setItem(0, 0, item);
    QTableView view;
    view.setLayoutDirection(direction);
    view.setModel(&model);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 160, 24);
    option.displayAlignment = alignment;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

// "*21#" and "8001#" are what a right-to-left paragraph reorders; the cell must look as it does
// right-aligned in a left-to-right list.
TEST(LeftToRightCellsTest, NumbersKeepTheirOrderAtTheStartOfARightToLeftList) {
    for (const char* number : {"*21#", "8001#", "+86 138", "/card/REC/0001.xtr"}) {
        SCOPED_TRACE(number);
        const QString text = QString::fromUtf8(number);
        QStyledItemDelegate stock;
        LeftToRightCellDelegate leftToRight;
        const QImage expected =
            DrawCell(stock, text, Qt::LeftToRight, Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(DrawCell(leftToRight, text, Qt::RightToLeft, Qt::AlignLeft | Qt::AlignVCenter),
                  expected);
        // In a left-to-right list the delegate changes nothing.
        EXPECT_EQ(DrawCell(leftToRight, text, Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter),
                  DrawCell(stock, text, Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter));
    }
    // The stock drawing does reorder it: the comparison above can see the fault.
    QStyledItemDelegate stock;
    EXPECT_NE(DrawCell(stock, QStringLiteral("*21#"), Qt::RightToLeft, Qt::AlignLeft),
              DrawCell(stock, QStringLiteral("*21#"), Qt::LeftToRight, Qt::AlignRight));
}

}  // namespace
}  // namespace orvix::gui
