// How SourceMemo draws the bytes that are no character: a framed box with the byte's value in
// hex over the escape character's cell, in the selection's colours where it is selected.

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include "app/gbk_codec.h"
#include "app/source_memo.h"

namespace kelpo {

void SourceMemo::paintEvent(QPaintEvent* e) {
    QPlainTextEdit::paintEvent(e);
    paint_byte_boxes(e->rect());
}

void SourceMemo::paint_byte_boxes(const QRect& region) {
    QPainter painter(viewport());
    QFont small = font();
    small.setPixelSize(std::max(6, QFontMetrics(font()).height() / 2));
    painter.setFont(small);
    const QTextCursor cursor = textCursor();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF geometry = blockBoundingGeometry(block).translated(offset);
        if (geometry.top() > region.bottom()) break;
        const QTextLayout* layout = block.layout();
        if (!block.isVisible() || !layout || geometry.bottom() < region.top()) continue;
        const QString text = block.text();
        // Only the lines on screen are scanned, so a very long block costs what it shows.
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const qreal top = geometry.top() + line.y();
            if (top > region.bottom()) break;
            if (top + line.height() < region.top()) continue;
            const int end = line.textStart() + line.textLength();
            for (int i = line.textStart(); i < end; ++i) {
                const char16_t c = text[i].unicode();
                if (!GbkCodec::is_escape(c)) continue;
                const qreal x0 = line.cursorToX(i), x1 = line.cursorToX(i + 1);
                const QRectF cell(geometry.left() + x0, top, std::max<qreal>(x1 - x0, 1), line.height());
                const int at = block.position() + i;
                const bool selected = at >= cursor.selectionStart() && at < cursor.selectionEnd();
                const QPalette::ColorRole back = selected ? QPalette::Highlight : QPalette::Base;
                const QPalette::ColorRole fore = selected ? QPalette::HighlightedText : QPalette::Text;
                painter.fillRect(cell, palette().brush(back));
                painter.setPen(palette().color(fore));
                painter.drawRect(cell.adjusted(1, 2, -1, -2));
                painter.drawText(cell, Qt::AlignCenter,
                                 QStringLiteral("%1").arg(c - GbkCodec::kEscapeBase, 2, 16, QChar(u'0')).toUpper());
            }
        }
    }
}

}  // namespace kelpo
