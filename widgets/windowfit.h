#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// New top-level windows are given sizes in points: a fixed one (the graph and debug windows)
// or their layout's. On a small screen, or at a large scale factor, that can be more than the
// screen has room for, and the window would open partly out of reach.
namespace WindowFit {

// Shrinks a window that has not been shown yet so that it fits, with its frame, into the
// available geometry of its screen (the one it will open on, the primary screen until it has
// one), lowering a minimum size that would not fit, and moves it inside that geometry if it
// was placed partly outside. A window that fits keeps its size and place.
void fitIntoScreen(QWidget *window);

// Shows a window in front of the others: restored if minimised (it would stay out of sight
// however often it is raised), raised and activated.
void bringToFront(QWidget *window);

// The one window of its kind: made by `make` when `slot` holds none (deleted when it is closed,
// so that the next request makes a new one, and fitted into the screen), then brought to the
// front.
void showSingle(QPointer<QWidget> &slot, const std::function<QWidget *()> &make);

} // namespace WindowFit
