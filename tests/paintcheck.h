#pragma once

// What a window paints: which of its widgets get paint events, and whether a display drawn by
// our own code looks like the plain Qt widget it stands in for.

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace PaintCheck {

// Counts the paint events each widget of one window receives while `counting` is on.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watchedWindow)
        : window(watchedWindow)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool counting = false;
    QHash<QWidget *, int> paints;

    // The class names of the painted widgets that are not in `expected`.
    QStringList paintedBesides(std::initializer_list<const QWidget *> expected) const
    {
        QStringList others;
        for (auto it = paints.cbegin(); it != paints.cend(); ++it) {
            if (std::find(expected.begin(), expected.end(), it.key()) == expected.end())
                others << QString::fromLatin1(it.key()->metaObject()->className());
        }
        return others;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (counting && event->type() == QEvent::Paint && widget
            && (widget == window || window->isAncestorOf(widget)))
            ++paints[widget];
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window;
};

// How many pixels of two pictures differ in a colour channel by more than `ignored` levels, and
// the largest difference; every pixel differs fully when the sizes do not match.
inline QPair<int, int> imageDifference(const QImage &drawn, const QImage &reference, int ignored)
{
    if (drawn.size() != reference.size())
        return {drawn.width() * drawn.height(), 255};
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = reference.pixelColor(x, y);
            const int delta = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
            worst = std::max(worst, delta);
            differing += delta > ignored;
        }
    }
    return {differing, worst};
}

// What imageDifference found, for a failure message.
inline QString describeDifference(const QPair<int, int> &difference)
{
    return QStringLiteral("%1 pixels differ, by up to %2").arg(difference.first).arg(difference.second);
}

// Grabs `display` as `window` shows it, then a plain read-only line edit with the same text,
// alignment and focus in its place, and returns how many pixels differ (by more than antialiasing
// rounding) and by how much at worst. Leaves `display` shown again.
inline QPair<int, int> differenceFromPlainLineEdit(QWidget &window, QLineEdit &display)
{
    const QRect place = display.geometry();
    const QRect inWindow(display.mapTo(&window, QPoint(0, 0)), place.size());
    const QImage drawn = window.grab(inWindow).toImage();
    QLineEdit plain(display.text(), display.parentWidget());
    plain.setReadOnly(true);
    plain.setAlignment(display.alignment());
    plain.setGeometry(place);
    const bool focused = display.hasFocus();
    display.hide();
    plain.show();
    if (focused)
        plain.setFocus();
    QTest::qWait(50);
    const QImage reference = window.grab(inWindow).toImage();
    plain.hide();
    display.show();
    if (focused)
        display.setFocus();

    // Antialiased edges come out of a pixmap rounded a little differently.
    return imageDifference(drawn, reference, 2);
}

} // namespace PaintCheck
