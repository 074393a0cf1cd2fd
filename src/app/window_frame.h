#pragma once
// Placing windows by their outer frame. A window that the platform has not framed yet (on
// its first showing, before the window manager has put its frame around it) reports a frame
// equal to its client rectangle; it will get the frame of the window it belongs to, so that
// window's margins stand in until its own are known.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kelpo {

// The widths of the frame around client on each side.
QMargins frame_margins(QRect frame, QRect client);

// The margins a window's frame has or will have: its own when it has a frame already,
// otherwise the reference window's.
QMargins expected_frame_margins(QRect frame, QRect client, QRect reference_frame, QRect reference_client);

// The client rectangle of size client whose frame, with these margins, has its top-left
// corner at frame_top_left.
QRect client_rect_for_frame(QPoint frame_top_left, QSize client, QMargins margins);

// expected_frame_margins of window, its parent's window as the reference; none for a
// frameless window.
QMargins expected_frame_margins(const QWidget& window);
// The outer size window has once framed.
QSize expected_frame_size(const QWidget& window);
// Moves window so that its outer frame's top-left corner lands at frame_top_left.
void place_frame(QWidget& window, QPoint frame_top_left);

}  // namespace kelpo
