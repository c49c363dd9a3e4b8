/*
 * Paints every picture at run time with QPainter on transparent pixmaps, so no image files are
 * loaded. Page-button icons are white outlines on a 32-pixel canvas with round caps and joins,
 * picked by page number. Window-button icons work the same way on 16 pixels. Status and grid
 * pictures come from Dot, a 16-pixel filled circle with a ring and an optional white letter. The
 * logo is a rounded gradient square with a white V, scaled to any size.
 */
#include "app/widgets/Artwork.h"

#include "client/Chrome.h"
#include "common/mainwindow/ProcessGrid.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace korim {

namespace {

constexpr int IconSize = 32;

// A new QPixmap's contents are undefined, so each canvas is cleared to transparent before drawing.
QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The Draw helpers use the 32-pixel icon grid and draw with the caller's pen and brush.
void DrawHome(QPainter& p) {
    p.drawPolyline(QPolygonF({{5, 16}, {16, 6}, {27, 16}}));
    p.drawRect(QRectF(9, 15, 14, 12));
    p.drawRect(QRectF(14, 20, 4, 7));
}

void DrawReport(QPainter& p) {
    p.drawRect(QRectF(7, 5, 18, 23));
    p.drawLine(QPointF(11, 23), QPointF(11, 17));
    p.drawLine(QPointF(16, 23), QPointF(16, 12));
    p.drawLine(QPointF(21, 23), QPointF(21, 15));
}

void DrawPapers(QPainter& p) {
    p.drawRect(QRectF(5, 8, 15, 19));
    p.drawPolyline(QPolygonF({{10, 8}, {10, 4}, {26, 4}, {26, 23}, {20, 23}}));
    p.drawLine(QPointF(8, 14), QPointF(17, 14));
    p.drawLine(QPointF(8, 19), QPointF(17, 19));
}

void DrawGlobe(QPainter& p) {
    p.drawEllipse(QPointF(16, 16), 11, 11);
    p.drawEllipse(QPointF(16, 16), 5, 11);
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
}

void DrawCheckedDocument(QPainter& p) {
    p.drawRect(QRectF(6, 5, 17, 22));
    p.drawPolyline(QPolygonF({{14, 19}, {19, 24}, {28, 12}}));
}

void DrawMagnifier(QPainter& p) {
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
}

// Ten points alternate between outer radius 12 and inner radius 5, stepping 36 degrees from
// straight up around centre (16,17). Point 0 is (16+12·cos(-90°), 17+12·sin(-90°)) = (16,5), the
// top tip.
void DrawStar(QPainter& p) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 5 : 12;
        star << QPointF(16 + radius * std::cos(angle), 17 + radius * std::sin(angle));
    }
    p.drawPolygon(star);
}

// The circle is inset 1.5 pixels with a 1.2-wide ring; a non-null mark is drawn in bold white
// 10-pixel text centred on the 16-pixel square.
QPixmap Dot(const QColor& fill, const QColor& ring, const char* mark) {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Stroke(ring, 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (mark) {
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(mark));
    }
    return pixmap;
}

} // namespace

QPixmap LogoPicture(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner to the bottom-right corner.
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0xff, 0xc8, 0x4a));
    fill.setColorAt(1, QColor(0xf0, 0x8a, 0x1c));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Corners are rounded by a fifth of the size; at size 48 the square is 46 by 46 with a 9.6
    // radius.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    // The stroke is an eighth of the size; at 48 it is 6 pixels wide, and the V runs from
    // (12,13.44) down to (24,35.52) and up to (36,13.44).
    p.setPen(Stroke(Qt::white, size / 8.0));
    p.drawPolyline(QPolygonF(
        {{size * 0.25, size * 0.28}, {size * 0.5, size * 0.74}, {size * 0.75, size * 0.28}}));
    return pixmap;
}

QIcon PageButtonIcon(int page) {
    QPixmap pixmap = Canvas(IconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Stroke(Qt::white, 2.0));
    // With no brush, every shape is an outline, the star polygon included.
    p.setBrush(Qt::NoBrush);
    switch (page) {
    case PageHome:
        DrawHome(p);
        break;
    case PageReports:
        DrawReport(p);
        break;
    case PageSimilarPapers:
        DrawPapers(p);
        break;
    case PageNews:
        DrawGlobe(p);
        break;
    // Both novelty pages share the checked-document icon.
    case PageNoveltyStart:
    case PageNoveltyReport:
        DrawCheckedDocument(p);
        break;
    case PageAcademic:
        DrawMagnifier(p);
        break;
    // Any page without its own drawing gets the star.
    default:
        DrawStar(p);
        break;
    }
    return QIcon(pixmap);
}

QIcon WindowButtonIcon(WindowButton button) {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Stroke(Qt::white, 1.6));
    switch (button) {
    case WindowButton::Menu:
        for (int y : {4, 8, 12})
            p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    case WindowButton::Minimise:
        p.drawLine(QPointF(3, 11), QPointF(13, 11));
        break;
    case WindowButton::Maximise:
        p.drawRect(QRectF(3, 3, 10, 10));
        break;
    case WindowButton::Restore:
        p.drawRect(QRectF(3, 6, 7, 7));
        p.drawPolyline(QPolygonF({{6, 6}, {6, 3}, {13, 3}, {13, 10}, {10, 10}}));
        break;
    case WindowButton::Close:
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    // Only the panel picture is drawn in blue rather than white.
    case WindowButton::Panel:
        p.setPen(Stroke(QColor(0x2f, 0x6a, 0xa8), 1.6));
        p.drawRect(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(2, 9), QPointF(14, 9));
        break;
    }
    return QIcon(pixmap);
}

// Only 1 to 4, 9 to 11 and ServiceTroubleGlyph have their own pictures; every other value, 0
// included, gets a plain green dot with no mark.
QPixmap StatusGlyph(int picture) {
    switch (picture) {
    case 1:
        return Dot(QColor(0x2f, 0x6a, 0xa8), QColor(0x1d, 0x4a, 0x7a), ">");
    case 2:
        return Dot(QColor(0x4a, 0x90, 0xd9), QColor(0x1d, 0x4a, 0x7a), ">");
    case 3:
        return Dot(QColor(0xf5, 0xa6, 0x23), QColor(0xb0, 0x6c, 0x00), "!");
    case 4:
        return Dot(QColor(0xe0, 0x8e, 0x0b), QColor(0xb0, 0x6c, 0x00), "!");
    // The report types: web page with Flash charts, with picture charts, Word.
    case 9:
        return Dot(QColor(0x8e, 0x6a, 0xc8), QColor(0x5b, 0x3f, 0x8c), "F");
    case 10:
        return Dot(QColor(0x26, 0xa6, 0x9a), QColor(0x00, 0x69, 0x5c), "P");
    case 11:
        return Dot(QColor(0x2b, 0x57, 0x9a), QColor(0x1a, 0x36, 0x60), "W");
    case ServiceTroubleGlyph:
        return Dot(QColor(0xe5, 0x39, 0x35), QColor(0xb7, 0x1c, 0x1c), "!");
    default:
        return Dot(QColor(0x4c, 0xaf, 0x50), QColor(0x2e, 0x7d, 0x32), nullptr);
    }
}

// Only the ready and failed values have their own pictures; every other value gets the grey dot.
QIcon GridPicture(int picture) {
    if (picture == GridReadyPicture)
        return QIcon(Dot(QColor(0x4c, 0xaf, 0x50), QColor(0x2e, 0x7d, 0x32), "v"));
    if (picture == GridFailedPicture)
        return QIcon(Dot(QColor(0xe5, 0x39, 0x35), QColor(0xb7, 0x1c, 0x1c), "x"));
    return QIcon(Dot(QColor(0xb0, 0xb8, 0xc4), QColor(0x80, 0x88, 0x94), "."));
}

} // namespace korim
