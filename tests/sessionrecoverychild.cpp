// The recovery question of the program's start in a process of its own, so that a test can run
// it as another user (folder and file permissions do not stop root):
//   sessionrecoverychild <session folder>
// Offers the folder's files as the start does, answers every question "Yes" and every other
// message "OK", and prints one line per message box, "asked: <text>" or "told: <text>", then
// "recovered: <frames in the raw views>". Its settings go where XDG_CONFIG_HOME says.
#include "app/sessionrecovery.h"
#include "rawview/framelog.h"
#include "modalanswer.h"

#include <QApplication>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

qint64 framesIn(const FrameLog &view)
{
    qint64 frames = 0;
    view.forEachLine([&frames](QStringView line) {
        frames += line.isEmpty() ? 0 : 1;
        return true;
    });
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    FrameLog view1;
    FrameLog view2;
    {
        ModalAnswer answers([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                say(QStringLiteral("unexpected window"));
                modal->close();
                return;
            }
            const bool question = box->button(QMessageBox::Yes) != nullptr;
            say((question ? QStringLiteral("asked: ") : QStringLiteral("told: ")) + box->text());
            box->button(question ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        SessionRecovery::offer(nullptr, view1, view2, SessionFolder(QString::fromLocal8Bit(argv[1])));
    }
    say(QStringLiteral("recovered: %1").arg(framesIn(view1) + framesIn(view2)));
    return 0;
}
