#pragma once

#include "recording/sessionfolder.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

class FrameLog;
class MainWindow;
class QWidget;

// Measurements that a crash, a killed process or a power cut ended, offered back at the next
// start: the recovered frames go into the raw views, where "Save data" finds them.
class SessionRecovery
{
    Q_DECLARE_TR_FUNCTIONS(SessionRecovery)

public:
    struct Outcome
    {
        // Lines read into the raw views.
        qint64 frames = 0;
        // Damaged stretches skipped before the file's end (a torn tail is not counted: it is
        // what a crash leaves).
        int damaged = 0;
        // Why the file could not be read at all; empty when it could.
        QString error;
    };

    // Reads the sound batches of the session file at `path` into the raw views, port 1's into
    // `view1` and port 2's into `view2`, after what they hold. They let go of them again as
    // they would while recording, so a long recording takes no more memory than a short one.
    static Outcome recoverInto(const QString &path, FrameLog &view1, FrameLog &view2);

    // What the answers brought back.
    struct Recovered
    {
        int files = 0;
        // Lines read into the raw views.
        qint64 frames = 0;
    };

    // Asks about each file of `folder` that a run left unfinished, oldest first, recovers the
    // ones the user accepts and ends each answered one, or remembers it as answered where it
    // cannot be ended, so that it is asked about once. Then removes the files that hold nothing
    // and the clean ones beyond the folder's limits.
    static Recovered offer(QWidget *parent, FrameLog &view1, FrameLog &view2,
                           const SessionFolder &folder = SessionFolder());

    // Offers them over the main window, which has been shown, once it is on the screen: each
    // question is centred over it, and the window stands where the window manager put it only
    // once it is exposed. Its status bar then says how many frames came back.
    static void offerOverWindow(MainWindow &window, const SessionFolder &folder = SessionFolder());
};
