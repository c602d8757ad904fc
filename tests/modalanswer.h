#pragma once

// Answers the modal windows a test provokes: polls the event loop (which keeps running inside
// the modal window's own loop) and answers each modal window once it has appeared, while this
// object lives. Nothing here waits a fixed time: a window is answered when it is there, and one
// still open long after its answer is reported and closed, so that a wrong answer fails the
// test instead of hanging it.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

class ModalAnswer : public QObject
{
public:
    // How long an answered modal window may take to go: far beyond any machine's pace, so
    // that only a wrong answer reaches it.
    static constexpr std::chrono::milliseconds limit{30000};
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
            if (modal == last) {
                if (sinceAnswer.hasExpired(limit.count()))
                    giveUp(modal);
                return;
            }
            last = modal;
            sinceAnswer.start();
            ++answered;
            answer(modal);
        });
        poll.start();
    }

    // Chooses `path` in the toolkit's file dialog and accepts it, from a fresh event so that
    // a question the dialog asks on accepting runs in its own loop. The name is typed into the
    // dialog's name field: selectFile() leaves that field alone while it has the focus, which
    // depends on when the window system activates the dialog. False if the dialog has no
    // such field (a native dialog); it is rejected then.
    static bool chooseFile(QFileDialog *dialog, const QString &path)
    {
        QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QTimer::singleShot(0, dialog, [dialog, name, path] {
            if (!name || path.isEmpty()) {
                dialog->reject();
                return;
            }
            name->setText(path);
            // What the dialog's own accept button runs; QDialog's accept is public.
            static_cast<QDialog *>(dialog)->accept();
        });
        return name != nullptr;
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
    // Modal windows still open `limit` after their answer, closed by force; the test that
    // provoked them fails on what it then lacks, and this says why.
    QStringList stuck;

private:
    void giveUp(QWidget *modal)
    {
        const QString what = QStringLiteral("%1 \"%2\"")
                                 .arg(QString::fromLatin1(modal->metaObject()->className()),
                                      modal->windowTitle());
        stuck << what;
        qCritical("modal window %s still open %lld ms after it was answered; closing it",
                  qPrintable(what), static_cast<long long>(limit.count()));
        sinceAnswer.start();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    std::function<void(QWidget *)> answer;
    QPointer<QWidget> last;
    QElapsedTimer sinceAnswer;
    QTimer poll;
};
