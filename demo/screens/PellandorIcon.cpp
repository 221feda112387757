/*
 * Paints the icon back to front on a transparent 64 by 64 pixmap, so each later shape covers what
 * lies under it.
 */
#include "PellandorIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon pellandorIcon() {
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x7a, 0x3e, 0x12));
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 10, 10);
    // The receipt, with its printed lines.
    painter.setBrush(QColor(0xfb, 0xf6, 0xee));
    painter.drawRect(QRectF(20, 6, 24, 26));
    painter.setBrush(QColor(0x9c, 0x8b, 0x78));
    for (int line = 0; line < 4; ++line) {
        painter.drawRect(QRectF(24, 11 + line * 5, line == 3 ? 10 : 16, 2));
    }
    // The till, its display and its keys.
    painter.setBrush(QColor(0xf0, 0xc0, 0x6a));
    // The till starts at y 30, two above the receipt's lower edge at 32, so it hides the paper's
    // end.
    painter.drawRoundedRect(QRectF(8, 30, 48, 26), 4, 4);
    painter.setBrush(QColor(0x2d, 0x2a, 0x26));
    painter.drawRect(QRectF(13, 34, 38, 6));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            painter.drawRect(QRectF(13 + column * 10, 43 + row * 6, 7, 4));
        }
    }
    // Ends painting before the pixmap is shared with the icon.
    painter.end();
    return QIcon(picture);
}
