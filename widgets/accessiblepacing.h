#pragma once

#include <QAccessible>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class PacedCall;
class QLineEdit;

// Tells assistive technology about fields whose text changes many times a second (readings,
// times, stopwatches) at a human pace: at most once per `interval` per field, with its latest
// text, and nothing about a field that is off the screen. The field itself is untouched: the
// screen shows every change and text() is always current; only the notifications that the
// toolkit sends for each change are held back and replaced by the paced one.
//
// It sits in QAccessible's update path (installUpdateHandler) and hands every other
// notification on unchanged, to the handler installed before it or to the platform.
class AccessiblePacing : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds interval{1000};

    // Paces the notifications about `field`'s text from now on, while it lives.
    static void pace(QLineEdit *field);
    // Tells at once about each paced field on the screen whose text changed since it was last
    // told (a measurement starts or stops), instead of at its next turn.
    static void announceNow();

    ~AccessiblePacing() override;

private:
    struct Field
    {
        QPointer<QLineEdit> field;
        QString told;
        PacedCall *call = nullptr;
    };

    AccessiblePacing();
    static AccessiblePacing *instance();
    static void filter(QAccessibleEvent *event);
    void forward(QAccessibleEvent *event);
    void tell(Field &entry);

    QHash<const QObject *, Field> fields;
    QAccessible::UpdateHandler previous = nullptr;
};
