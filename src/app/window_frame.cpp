/*
 * Turns a wanted position of the outer frame into the client rectangle that setGeometry takes, and
 * a client size into an outer size. The functions on plain rectangles do the arithmetic; those
 * taking a widget read its geometry and that of its parent's top-level window and hand them over.
 * Margins are worked out afresh on each call and never stored.
 */
#include "app/window_frame.h"

#include <QWidget>

namespace kelpo {

QMargins frame_margins(QRect frame, QRect client) {
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QMargins expected_frame_margins(QRect frame, QRect client, QRect reference_frame, QRect reference_client) {
    // Unframed, a window reports its client rectangle as its frame, or one pixel smaller.
    const QMargins own = frame_margins(frame, client);
    // A frame equal to the client gives all zeros, and one a pixel smaller gives -1 on the right
    // or bottom; both fall through to the reference.
    const bool framed =
        !own.isNull() && own.left() >= 0 && own.top() >= 0 && own.right() >= 0 && own.bottom() >= 0;
    return framed ? own : frame_margins(reference_frame, reference_client);
}

QRect client_rect_for_frame(QPoint frame_top_left, QSize client, QMargins margins) {
    return {frame_top_left + QPoint(margins.left(), margins.top()), client};
}

QMargins expected_frame_margins(const QWidget& window) {
    if (window.windowFlags() & Qt::FramelessWindowHint) return {};
    const QWidget* parent = window.parentWidget();
    const QWidget* reference = parent ? parent->window() : nullptr;
    // Without a visible reference two null rectangles are passed, whose margins come out as zero.
    const bool shown = reference && reference->isVisible();
    return expected_frame_margins(window.frameGeometry(), window.geometry(),
                                  shown ? reference->frameGeometry() : QRect(),
                                  shown ? reference->geometry() : QRect());
}

QSize expected_frame_size(const QWidget& window) {
    return window.size().grownBy(expected_frame_margins(window));
}

void place_frame(QWidget& window, QPoint frame_top_left) {
    // The client rectangle, so that no frame the platform has yet to report is left out.
    window.setGeometry(client_rect_for_frame(frame_top_left, window.size(), expected_frame_margins(window)));
}

}  // namespace kelpo
