#pragma once

// Answers the modal windows a test provokes: polls the event loop (which keeps running inside
// the modal window's own loop) and hands each new modal widget to `answer`, which records it
// and closes it.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answerWith)
        : answer(std::move(answerWith))
    {
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last)
                return;
            last = modal;
            ++answered;
            answer(modal);
        });
        poll.start();
    }

    int answered = 0;

private:
    std::function<void(QWidget *)> answer;
    QPointer<QWidget> last;
    QTimer poll;
};
