#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Calls back once a shown window is on the screen with its frame: a window manager decorates a
// window only after it is mapped, so the frame that the window must fit with is known only
// then. Runs after every show of the window, not for a restore from minimised. A child of the
// window, it goes with it.
class FrameWatch : public QObject
{
    Q_OBJECT

public:
    FrameWatch(QWidget *window, std::function<void()> onFramed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();

    QWidget *window;
    std::function<void()> onFramed;
    bool pending = false;
};
