#include "widgets/accessiblepacing.h"

#include "common/pacedcall.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

AccessiblePacing *theInstance = nullptr;

// What a line edit reports about its text; the paced notification stands for all of them.
bool aboutText(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged:
    case QAccessible::VisibleDataChanged:
        return true;
    default:
        return false;
    }
}

// That a field came, went, was shown or hidden: always told.
bool aboutLife(QAccessible::Event type)
{
    return type == QAccessible::ObjectCreated || type == QAccessible::ObjectDestroyed
           || type == QAccessible::ObjectShow || type == QAccessible::ObjectHide;
}

bool onScreen(const QWidget *widget)
{
    return widget->isVisible() && !widget->window()->isMinimized();
}

} // namespace

AccessiblePacing::AccessiblePacing()
    : QObject(QCoreApplication::instance())
    , previous(QAccessible::installUpdateHandler(&AccessiblePacing::filter))
{
}

AccessiblePacing::~AccessiblePacing()
{
    QAccessible::installUpdateHandler(previous);
    theInstance = nullptr;
}

AccessiblePacing *AccessiblePacing::instance()
{
    if (!theInstance)
        theInstance = new AccessiblePacing;
    return theInstance;
}

void AccessiblePacing::pace(QLineEdit *field)
{
    AccessiblePacing *pacing = instance();
    if (pacing->fields.contains(field))
        return;
    const QObject *key = field;
    auto *call = new PacedCall(
        interval,
        [key] {
            if (theInstance && theInstance->fields.contains(key))
                theInstance->tell(theInstance->fields[key]);
        },
        field);
    pacing->fields.insert(key, Field{field, field->text(), call});
    connect(field, &QObject::destroyed, pacing, [pacing, key] { pacing->fields.remove(key); });
}

void AccessiblePacing::announceNow()
{
    if (!theInstance)
        return;
    for (Field &entry : theInstance->fields) {
        entry.call->cancel();
        theInstance->tell(entry);
    }
}

void AccessiblePacing::filter(QAccessibleEvent *event)
{
    // Installed only while the instance lives.
    AccessiblePacing *pacing = theInstance;
    const auto found = pacing->fields.find(event->object());
    if (found == pacing->fields.end() || aboutLife(event->type())) {
        pacing->forward(event);
        return;
    }
    Field &entry = found.value();
    // Off the screen a field tells nothing; what it is called and holds is read when it shows.
    if (!entry.field || !onScreen(entry.field)) {
        entry.call->cancel();
        return;
    }
    if (aboutText(event->type()))
        entry.call->request();
    else
        pacing->forward(event);
}

void AccessiblePacing::forward(QAccessibleEvent *event)
{
    // Out of the path for this one notification, so that it goes where it would have gone.
    QAccessible::installUpdateHandler(previous);
    QAccessible::updateAccessibility(event);
    previous = QAccessible::installUpdateHandler(&AccessiblePacing::filter);
}

void AccessiblePacing::tell(Field &entry)
{
    QLineEdit *field = entry.field;
    if (!field || !onScreen(field))
        return;
    const QString text = field->text();
    if (text == entry.told)
        return;
    QAccessibleTextUpdateEvent event(field, 0, entry.told, text);
    entry.told = text;
    forward(&event);
}
