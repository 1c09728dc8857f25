/*
 * Paints the application's pictures with QPainter instead of loading image files. Each picture
 * starts from a transparent canvas and is drawn at a fixed size, except the application icon,
 * which scales with the size asked for. The move-button icons come from the platform's icon theme
 * when it has them, and the drawn arrows are used otherwise. The background draws the application
 * icon as well, so the two pictures always match.
 */
#include "ui/common/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

QPixmap canvas(int w, int h)
{
    // A new QPixmap's content is undefined, so the fill keeps every unpainted pixel see-through.
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// The arrow of the move buttons, drawn pointing up and turned by `degrees` (clockwise). A bar
// across its tip means "all the way"; a second head "all of them".
enum class ArrowKind { Single, ToEnd, Double };

QIcon arrow(int degrees, ArrowKind kind = ArrowKind::Single)
{
    QPixmap pm = canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Turns about the canvas centre (16,16), so any angle keeps the arrow inside the 32x32 square:
    // 90 points it right, 180 down, 270 left.
    p.translate(16, 16);
    p.rotate(degrees);
    p.translate(-16, -16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xb5));
    switch (kind) {
    case ArrowKind::Single:
        p.drawPolygon(QPolygonF() << QPointF(16, 4) << QPointF(28, 18) << QPointF(4, 18));
        // The shaft starts at y 17, one pixel above the head's base at 18, so the two shapes meet
        // without a gap.
        p.drawRect(QRectF(11, 17, 10, 11));
        break;
    case ArrowKind::ToEnd:
        // The bar fills y 3 to 7, so the head moves down to start at y 9 and the shaft gets
        // shorter.
        p.drawRect(QRectF(4, 3, 24, 4));
        p.drawPolygon(QPolygonF() << QPointF(16, 9) << QPointF(28, 21) << QPointF(4, 21));
        p.drawRect(QRectF(11, 20, 10, 9));
        break;
    case ArrowKind::Double:
        p.drawPolygon(QPolygonF() << QPointF(16, 3) << QPointF(28, 15) << QPointF(4, 15));
        // The second head's tip at y 14 lies above the first head's base at 15, so the two heads
        // overlap.
        p.drawPolygon(QPolygonF() << QPointF(16, 14) << QPointF(28, 26) << QPointF(4, 26));
        p.drawRect(QRectF(11, 25, 10, 4));
        break;
    }
    return QIcon(pm);
}

QIcon themed(const char *name, const QIcon &fallback)
{
    // The fallback is already drawn when the theme lookup runs, even when the theme's icon wins.
    return QIcon::fromTheme(QLatin1String(name), fallback);
}

} // namespace

QPixmap appIcon(int size)
{
    QPixmap pm = canvas(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure is a fraction of the size. For example, at size 128 the corner radius is 23.04
    // and each bar is 20.48 wide. All three bars end at 0.82 of the size (0.55+0.27, 0.35+0.47,
    // 0.18+0.64), so they stand on one base line.
    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(0x3a, 0x86, 0xd4));
    g.setColorAt(1, QColor(0x1d, 0x4f, 0x8a));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // Three bars of a cost breakdown.
    p.setBrush(Qt::white);
    const qreal w = s * 0.16;
    p.drawRect(QRectF(s * 0.18, s * 0.55, w, s * 0.27));
    p.drawRect(QRectF(s * 0.42, s * 0.35, w, s * 0.47));
    p.drawRect(QRectF(s * 0.66, s * 0.18, w, s * 0.64));
    return pm;
}

QPixmap background()
{
    const int w = 1500, h = 900;
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Soft rising columns behind the title, like a chart seen from afar.
    for (int i = 0; i < 12; ++i) {
        // Heights wander but grow by i*8: i=0 gives 60, i=3 gives 195 and i=4 gives 120. The alpha
        // rises from 18 to 51. The last column ends at x 1285, inside the 1500-wide picture.
        const int bh = 60 + (i * 37) % 120 + i * 8;
        QColor c(0x3a, 0x86, 0xd4);
        c.setAlpha(18 + i * 3);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(180 + i * 95, h - 60 - bh, 60, bh), 6, 6);
    }
    // The 128-pixel icon spans x from w/2-260 to w/2-132, which leaves a 22-pixel gap before the
    // title box at w/2-110. The subtitle below starts at the icon's left edge.
    p.drawPixmap(QPointF(w / 2.0 - 260, h / 2.0 - 120), appIcon(128));
    QFont f(QStringLiteral("DejaVu Sans"), 72, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(0x1d, 0x4f, 0x8a));
    p.drawText(QRectF(w / 2.0 - 110, h / 2.0 - 140, 700, 170), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvane"));
    QFont sub(QStringLiteral("DejaVu Sans"), 24);
    p.setFont(sub);
    p.setPen(QColor(0x55, 0x66, 0x77));
    p.drawText(QRectF(w / 2.0 - 260, h / 2.0 + 40, 900, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quotation costing and P&L simulation"));
    return pm;
}

QIcon tick()
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1e, 0x9e, 0x3a), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // The tick is drawn as one path, so RoundJoin rounds its corner at (6.5,12.5).
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    p.drawPath(path);
    return QIcon(pm);
}

QIcon cross()
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd0, 0x21, 0x21), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return QIcon(pm);
}

QIcon up() { return themed("go-up", arrow(0)); }
QIcon down() { return themed("go-down", arrow(180)); }
QIcon top() { return themed("go-top", arrow(0, ArrowKind::ToEnd)); }
QIcon bottom() { return themed("go-bottom", arrow(180, ArrowKind::ToEnd)); }
QIcon next() { return themed("go-next", arrow(90)); }
QIcon previous() { return themed("go-previous", arrow(270)); }
QIcon allNext() { return themed("go-last", arrow(90, ArrowKind::Double)); }
QIcon allPrevious() { return themed("go-first", arrow(270, ArrowKind::Double)); }

QIcon remove()
{
    QPixmap pm = canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd0, 0x21, 0x21), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    return QIcon::fromTheme(QStringLiteral("edit-delete"), QIcon(pm));
}

} // namespace Pictures
