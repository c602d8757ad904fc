#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// New top-level windows are given sizes in points: a fixed one (the graph and debug windows)
// or their layout's. On a small screen, or at a large scale factor, that can be more than the
// screen has room for, and the window would open partly out of reach.
namespace WindowFit {

// Fits a window that has not been shown yet, with its frame, into the available geometry of
// its screen (the one it will open on, the primary screen until it has one), and again each
// time it has been shown and the window system has framed it: a window manager's frame is
// known only then.
//
// The window gets at least what its layout needs (its minimum size hint), which becomes its
// minimum size too, so that no part of it collapses; a size it asks for beyond that is shrunk
// to the room there is. A main window whose contents need more than the room gets them in a
// scroll area; any other window has its minimum lowered to the room. A window placed partly
// outside the room, before it is shown or by the window system, is moved inside. A window that
// fits keeps its size and place.
void fitIntoScreen(QWidget *window);

// Shows a window in front of the others: restored if minimised (it would stay out of sight
// however often it is raised), raised and activated.
void bringToFront(QWidget *window);

// The one window of its kind: made by `make` when `slot` holds none (deleted when it is closed,
// so that the next request makes a new one, and fitted into the screen), then brought to the
// front.
void showSingle(QPointer<QWidget> &slot, const std::function<QWidget *()> &make);

} // namespace WindowFit
