#pragma once

// Answers the modal windows a test provokes: polls the event loop (which keeps running inside
// the modal window's own loop) and answers each modal window once, while this object lives.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class ModalAnswer : public QObject
{
public:
    // What one message box said.
    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QWidget *parent = nullptr;
    };

    // Answers every message box with `buttons` in turn, then with OK, and keeps what each
    // said in `boxes`. Any other modal window is closed and counts as a miss.
    explicit ModalAnswer(QList<QMessageBox::StandardButton> buttons = {})
        : ModalAnswer([this, answers = std::move(buttons)](QWidget *modal) mutable {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                missedButton = true;
                modal->close();
                return;
            }
            boxes.append(Box{box->icon(), box->windowTitle(), box->text(), box->standardButtons(),
                             box->parentWidget()});
            const QMessageBox::StandardButton wanted =
                answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
            QAbstractButton *button = box->button(wanted);
            if (!button) {
                missedButton = true;
                button = box->buttons().constFirst();
            }
            button->click();
        })
    {
    }

    // Hands every modal window to `answerWith`, which records what it needs and closes it.
    explicit ModalAnswer(std::function<void(QWidget *)> answerWith)
        : answer(std::move(answerWith))
    {
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                // Gone: the same window shown again is a new question.
                last = nullptr;
                return;
            }
            if (modal == last)
                return;
            last = modal;
            ++answered;
            answer(modal);
        });
        poll.start();
    }

    QStringList titles() const
    {
        QStringList list;
        for (const Box &box : boxes)
            list << box.title;
        return list;
    }

    // How many modal windows were answered.
    int answered = 0;
    // The message boxes answered with buttons, in order.
    QList<Box> boxes;
    // Set when a box lacked the button meant for it, or a modal window was no message box.
    bool missedButton = false;

private:
    std::function<void(QWidget *)> answer;
    QPointer<QWidget> last;
    QTimer poll;
};
