/*
 * Offers to reload each recording the session folder lists as unfinished, once the main window is
 * on screen. offer asks about each file, marks it answered first, loads it through recoverInto,
 * and reports errors and damage. recoverInto puts the file's index into both raw views, then reads
 * the whole file only to check it. offerOverWindow hands offer to a helper that runs it once from
 * the event loop.
 */
#include "app/sessionrecovery.h"

#include "mainwindow/mainwindow.h"
#include "rawview/framelog.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"

#include <QDebug>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <array>
#include <functional>
#include <memory>
#include <utility>

SessionRecovery::Outcome SessionRecovery::recoverInto(const QString &path, FrameLog &view1, FrameLog &view2)
{
    Outcome outcome;
    // The views read the file's frames from the file itself: nothing is copied.
    SessionReader reader(path);
    // Without an index the views get nothing, but the file is still read below so that its error
    // is reported.
    std::optional<SessionIndex> found = reader.index();
    if (found) {
        auto index = std::make_shared<const SessionIndex>(std::move(*found));
        view1.appendRecording(index, path, 1);
        view2.appendRecording(index, path, 2);
        // The frame count is the sum of the lines of every indexed block.
        for (const SessionIndex::Block &block : index->all())
            outcome.frames += block.lines;
    }
    // What an index cannot tell: whether blocks in between are damaged. Checksums only.
    reader.read();
    // Any status other than Ok counts as a failure; a reader with no error text gets the generic
    // message.
    if (reader.status() != SessionReader::Status::Ok)
        outcome.error = reader.errorString().isEmpty() ? tr("The file is no recording this program can read.")
                                                       : reader.errorString();
    // Only corrupt blocks count as damage; other kinds found by the read are not counted here.
    for (const SessionReader::Damage &damage : reader.damage()) {
        if (damage.kind == SessionReader::Damage::Kind::CorruptBlock)
            ++outcome.damaged;
    }
    return outcome;
}

SessionRecovery::Recovered SessionRecovery::offer(QWidget *parent, FrameLog &view1, FrameLog &view2,
                                                  const SessionFolder &folder)
{
    Recovered recovered;
    for (const SessionFolder::Unfinished &left : folder.unfinished()) {
        const QString date = QLocale().toString(left.startedAt.toLocalTime(), QLocale::ShortFormat);
        const auto answer = QMessageBox::question(
            parent, tr("Recover measurement"),
            tr("The last measurement ended unexpectedly: %1 frames from %2. Recover it?")
                .arg(left.frames)
                .arg(date),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Ended first, answered either way: it is not asked about again, and what is recovered
        // reads from a file that no longer changes.
        const QString notEnded = SessionFolder::markAnswered(left.path);
        // A file that cannot be marked only produces a debug message; the answer is still acted
        // on.
        if (!notEnded.isEmpty())
            qDebug().noquote() << "Cannot end" << left.path << ":" << notEnded << "- remembered as answered";
        if (answer != QMessageBox::Yes)
            continue;
        const Outcome outcome = recoverInto(left.path, view1, view2);
        if (!outcome.error.isEmpty()) {
            QMessageBox::warning(parent, tr("Recover measurement"),
                                 tr("The measurement cannot be recovered: %1").arg(outcome.error));
            continue;
        }
        ++recovered.files;
        recovered.frames += outcome.frames;
        // Damage is reported only after success, so a file with an error gets the failure message
        // alone.
        if (outcome.damaged > 0) {
            QMessageBox::warning(parent, tr("Recover measurement"),
                                 tr("Parts of the recording were damaged and have been left out; "
                                    "%1 frames were recovered.")
                                     .arg(outcome.frames));
        }
    }
    // Old recordings are cleaned up after every question has been answered, whatever the answers
    // were.
    for (const QString &removed : folder.cleanUp())
        qDebug().noquote() << "Removed the old recording" << removed;
    return recovered;
}

namespace {

// Runs `offer` once the window it watches is exposed, from the event loop: a question is not
// asked from within the handling of an expose event.
class OfferWhenExposed : public QObject
{
public:
    OfferWhenExposed(QWindow *window, std::function<void()> offerFunction)
        : QObject(window)
        , watched(window)
        , offer(std::move(offerFunction))
    {
        // A window that is already exposed gets the offer on the next event-loop turn; otherwise
        // the filter waits for the first expose.
        if (watched->isExposed())
            runSoon();
        else
            watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched && event->type() == QEvent::Expose && watched->isExposed()) {
            watched->removeEventFilter(this);
            runSoon();
        }
        return false;
    }

private:
    void runSoon()
    {
        // The zero timer defers the offer until the current event has been handled, and the helper
        // then deletes itself, so the offer runs once.
        QTimer::singleShot(0, this, [this] {
            offer();
            deleteLater();
        });
    }

    QWindow *watched;
    std::function<void()> offer;
};

} // namespace

void SessionRecovery::offerOverWindow(MainWindow &window, const SessionFolder &folder)
{
    QWindow *handle = window.windowHandle();
    // A window not created yet has no handle; winId forces its creation.
    if (!handle) {
        window.winId();
        handle = window.windowHandle();
    }
    // The helper is parented to the window handle; the folder is copied into the callback, and the
    // window is taken by reference.
    new OfferWhenExposed(handle, [&window, folder] {
        const Recovered recovered = offer(&window, window.rawView1, window.rawView2, folder);
        if (recovered.files > 0)
            window.showRecoveredFrames(recovered.frames);
    });
}
