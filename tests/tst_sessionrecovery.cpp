#include "rawview/framelog.h"
#include "app/sessionrecovery.h"
#include "common/appsettings.h"
#include "mainwindow/mainwindow.h"
#include "modalanswer.h"
#include "recording/sessionfolder.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "ptypair.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

namespace {

using TestFiles::writeRaw;

// Batches of port 1 and 2 alternating, `perBlock` to a block; frames with leading zeros.
SessionFileBuilder unfinishedFile(int blocks, int perBlock, quint16 version = SessionHeader::currentVersion)
{
    SessionFileBuilder file(1'700'000'000'000, version);
    int frame = 0;
    for (int block = 0; block < blocks; ++block) {
        std::vector<FrameBatch> batches;
        for (int i = 0; i < perBlock; ++i) {
            FrameBatch batch;
            batch.port = 1 + block % 2;
            for (int line = 0; line < 3; ++line, ++frame)
                batch.text += QStringLiteral("YY%1T%2E\n").arg(frame % 4 ? QStringLiteral("0") : QString(), QString::number(frame * 5));
            batches.push_back(batch);
        }
        file.addBlock(batches);
    }
    return file;
}

// The raw view text of `port` as the views would have held it while measuring.
QString viewText(const std::vector<FrameBatch> &batches, int port)
{
    FrameLog log;
    for (const FrameBatch &batch : batches) {
        if (batch.port == port)
            log.appendBatch(batch.text);
    }
    return log.toPlainText();
}

#ifdef Q_OS_UNIX
// Who runs the recovery child when the test is root, whom permissions do not stop.
constexpr uid_t unprivilegedId = 65534;

// What one start's recovery did, as the child tells it.
struct ChildRun
{
    QString failure; // empty when the child ran and ended normally
    QStringList asked;
    QStringList told;
    qint64 recovered = -1;
};

// Runs the start's recovery on `folder` in a child process (as the unprivileged user when the
// test is root) with its settings in `config`.
ChildRun recoverInChild(const QString &program, const QString &folder, const QString &config)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments({folder});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        // Between fork and exec: system calls only.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0))
            ::_exit(121);
    });
    child.start();
    ChildRun run;
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.failure = QStringLiteral("the child did not end normally (exit code %1): %2")
                          .arg(child.exitCode())
                          .arg(QString::fromLocal8Bit(child.readAllStandardError()));
        return run;
    }
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("asked: ")))
            run.asked << line.mid(7);
        else if (line.startsWith(QLatin1String("told: ")))
            run.told << line.mid(6);
        else if (line.startsWith(QLatin1String("recovered: ")))
            run.recovered = line.mid(11).toLongLong();
        else
            run.failure = line;
    }
    return run;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
#endif

} // namespace

class TestSessionRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void offered_data();
    void offered();
    void askedOnce_data();
    void askedOnce();
    void questionOverTheMainWindow();
    void damagedStretchesAreLeftOut();
    void cleanFilesAreNotOffered();
    void recoveredViewsStayFlat();
    void killedMeasurementIsRecovered();
};

void TestSessionRecovery::init()
{
    QSettings(QString::fromLatin1(AppSettings::organisation), QString::fromLatin1(AppSettings::application)).clear();
}

void TestSessionRecovery::offered_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("tornTail");
    QTest::addColumn<quint16>("version");

    const quint16 current = SessionHeader::currentVersion;
    QTest::newRow("recovered") << QMessageBox::Yes << false << current;
    QTest::newRow("recovered, torn tail") << QMessageBox::Yes << true << current;
    QTest::newRow("declined") << QMessageBox::No << false << current;
    QTest::newRow("recovered, first version of the format") << QMessageBox::Yes << true << quint16(1);
}

void TestSessionRecovery::offered()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, tornTail);
    QFETCH(quint16, version);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SessionFileBuilder file = unfinishedFile(4, 5, version);
    QByteArray bytes = file.bytes;
    if (tornTail)
        bytes += file.bytes.mid(file.blockStarts.at(1), file.blockSize(1) / 2);
    const QString path = folder.filePath(QStringLiteral("20261217-101500-000-1.tvsession"));
    writeRaw(path, bytes);

    FrameLog view1;
    FrameLog view2;
    view1.appendBatch(QStringLiteral("YY5T5E\n"));
    const QString before1 = view1.toPlainText();
    QWidget parent;
    {
        ModalAnswer answers({answer});
        SessionRecovery::offer(&parent, view1, view2, SessionFolder(folder.path()));
        QCOMPARE(answers.boxes.size(), 1);
        const QString date = QLocale().toString(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000).toLocalTime(),
                                                QLocale::ShortFormat);
        QCOMPARE(answers.boxes.first().text,
                 QStringLiteral("The last measurement ended unexpectedly: %1 frames from %2. Recover it?")
                     .arg(file.frames)
                     .arg(date));
        QCOMPARE(answers.boxes.first().parent, &parent);
    }
    if (answer == QMessageBox::Yes) {
        // After what the view held: a recovered measurement is one more measurement's text.
        FrameLog expected1;
        expected1.appendBatch(QStringLiteral("YY5T5E\n"));
        for (const FrameBatch &batch : file.batches) {
            if (batch.port == 1)
                expected1.appendBatch(batch.text);
        }
        QCOMPARE(view1.toPlainText(), expected1.toPlainText());
        QCOMPARE(view2.toPlainText(), viewText(file.batches, 2));
    } else {
        QCOMPARE(view1.toPlainText(), before1);
        QVERIFY(view2.isEmpty());
    }
    // Answered either way, the file has its end and is not offered again; it keeps its version,
    // and from the second on an index of its blocks.
    QVERIFY(SessionFolder::endedCleanly(path));
    SessionReader reader(path);
    QCOMPARE(reader.read(), SessionReader::Status::Ok);
    QCOMPARE(reader.version(), version);
    const std::optional<SessionIndex> index = reader.index();
    QVERIFY(index);
    QCOMPARE(index->count(1) + index->count(2), qsizetype(4));
    QVERIFY(reader.damage().empty());
    QCOMPARE(reader.frames(), qint64(file.frames));
    ModalAnswer none;
    SessionRecovery::offer(&parent, view1, view2, SessionFolder(folder.path()));
    QCOMPARE(none.answered, 0);
}

void TestSessionRecovery::askedOnce_data()
{
    // The file's content, the folder's and the file's permissions at the first two starts,
    // whether the first start asks about it and whether it ends the file.
    QTest::addColumn<bool>("headerOnly");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("endedAtOnce");

    QTest::newRow("writable") << false << 0777 << 0666 << true << true;
    QTest::newRow("read-only file") << false << 0777 << 0444 << true << false;
    // As on a file system mounted read-only.
    QTest::newRow("read-only folder and file") << false << 0555 << 0444 << true << false;
    QTest::newRow("read-only folder, writable file") << false << 0555 << 0666 << true << true;
    QTest::newRow("header only") << true << 0777 << 0666 << false << false;
    QTest::newRow("header only, read-only folder") << true << 0555 << 0444 << false << false;
}

// A file left by a crash is asked about at one start only and recovered at most once, also
// when it cannot be given its end; one without a frame is never offered and goes when it can.
// Once its file and folder are writable again, it gets its end.
void TestSessionRecovery::askedOnce()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs Unix permissions and a process that runs as another user");
#else
    QFETCH(bool, headerOnly);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, asked);
    QFETCH(bool, endedAtOnce);

    // Everything the child needs lies where the unprivileged user may go, the program included:
    // the build tree may lie in a folder only its owner may enter.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QVERIFY(setMode(base.path(), 0755));
    const QString program = base.filePath(QStringLiteral("sessionrecoverychild"));
    QVERIFY(QFile::copy(QStringLiteral(SESSIONRECOVERY_CHILD), program));
    QVERIFY(setMode(program, 0755));
    const QString config = base.filePath(QStringLiteral("config"));
    const QString folder = base.filePath(QStringLiteral("sessions"));
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(folder));
    QVERIFY(setMode(config, 0777));

    const SessionFileBuilder file = headerOnly ? SessionFileBuilder() : unfinishedFile(3, 4);
    const QString path = folder + QStringLiteral("/20261217-101500-000-1.tvsession");
    writeRaw(path, file.bytes);
    QVERIFY(setMode(path, mode_t(fileMode)));
    QVERIFY(setMode(folder, mode_t(folderMode)));
    const auto makeWritable = [&folder, &path] {
        setMode(folder, 0777);
        setMode(path, 0666);
    };
    // Also when a check fails on the way, so that the folder can be removed.
    const auto restore = qScopeGuard(makeWritable);

    const ChildRun first = recoverInChild(program, folder, config);
    QVERIFY2(first.failure.isEmpty(), qPrintable(first.failure));
    QVERIFY2(first.told.isEmpty(), qPrintable(first.told.join(u'\n')));
    if (asked) {
        QCOMPARE(first.asked.size(), 1);
        QVERIFY2(first.asked.constFirst().contains(QStringLiteral(": %1 frames from").arg(file.frames)),
                 qPrintable(first.asked.constFirst()));
        QCOMPARE(first.recovered, qint64(file.frames));
    } else {
        QCOMPARE(first.asked, QStringList());
        QCOMPARE(first.recovered, 0);
    }
    // A file without a frame goes where the folder lets it.
    QCOMPARE(QFile::exists(path), !headerOnly || (folderMode & 0222) == 0);
    if (!headerOnly)
        QCOMPARE(SessionFolder::endedCleanly(path), endedAtOnce);

    // The next start asks nothing and brings nothing back.
    const ChildRun second = recoverInChild(program, folder, config);
    QVERIFY2(second.failure.isEmpty(), qPrintable(second.failure));
    QCOMPARE(second.asked, QStringList());
    QCOMPARE(second.told, QStringList());
    QCOMPARE(second.recovered, 0);

    // Writable again: still not asked; the file gets its end now, or goes if it holds nothing.
    makeWritable();
    const ChildRun third = recoverInChild(program, folder, config);
    QVERIFY2(third.failure.isEmpty(), qPrintable(third.failure));
    QCOMPARE(third.asked, QStringList());
    QCOMPARE(third.recovered, 0);
    QCOMPARE(QFile::exists(path), !headerOnly);
    if (!headerOnly) {
        QVERIFY(SessionFolder::endedCleanly(path));
        SessionReader reader(path);
        QCOMPARE(reader.read(), SessionReader::Status::Ok);
        QCOMPARE(reader.frames(), qint64(file.frames));
    }
#endif
}

// At the start, the question is centred over the main window, and the status bar says what
// came back and how to save it.
void TestSessionRecovery::questionOverTheMainWindow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SessionFileBuilder file = unfinishedFile(4, 5);
    writeRaw(folder.filePath(QStringLiteral("20261217-101500-000-1.tvsession")), file.bytes);

    MainWindow w;
    // Away from the screen's middle and its top-left corner, where a question without its
    // window would show.
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.topLeft() + QPoint(screen.width() / 8, screen.height() / 10));
    w.show();
    QVERIFY(!w.statusBar()->isVisible());
    QRect boxAt;
    QRect windowAt;
    QWidget *boxParent = nullptr;
    QString text;
    ModalAnswer answer([&](QWidget *modal) {
        boxAt = modal->geometry();
        windowAt = w.geometry();
        boxParent = modal->parentWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            box->button(QMessageBox::Yes)->click();
        } else {
            modal->close();
        }
    });
    SessionRecovery::offerOverWindow(w, SessionFolder(folder.path()));
    // Asked from the event loop once the window is on the screen: not yet.
    QCOMPARE(answer.answered, 0);
    QTRY_COMPARE_WITH_TIMEOUT(answer.answered, 1, 10000);
    QVERIFY2(text.startsWith(QLatin1String("The last measurement ended unexpectedly")), qPrintable(text));
    QCOMPARE(boxParent, &w);
    QVERIFY2((boxAt.center() - windowAt.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("question at (%1, %2) %3×%4, window at (%5, %6) %7×%8")
                            .arg(boxAt.x()).arg(boxAt.y()).arg(boxAt.width()).arg(boxAt.height())
                            .arg(windowAt.x()).arg(windowAt.y()).arg(windowAt.width()).arg(windowAt.height())));
    QVERIFY((boxAt.center() - screen.center()).manhattanLength() > 20);

    QTRY_VERIFY(w.statusBar()->isVisible());
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Frames recovered: %1. \"Save data\" exports them.").arg(file.frames));
    QCOMPARE(w.rawView1.toPlainText(), viewText(file.batches, 1));
    QCOMPARE(w.rawView2.toPlainText(), viewText(file.batches, 2));
    // Asked once: nothing more comes.
    QCOMPARE(answer.answered, 1);
}

void TestSessionRecovery::damagedStretchesAreLeftOut()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SessionFileBuilder file = unfinishedFile(5, 4);
    QByteArray bytes = file.bytes;
    // A byte of block 2's payload flipped: its checksum no longer holds.
    bytes[file.blockStarts.at(2) + BlockHeader::size + 3] ^= 0x40;
    const QString path = folder.filePath(QStringLiteral("damaged.tvsession"));
    writeRaw(path, bytes);

    FrameLog view1;
    FrameLog view2;
    ModalAnswer answers({QMessageBox::Yes});
    SessionRecovery::offer(nullptr, view1, view2, SessionFolder(folder.path()));
    QCOMPARE(answers.boxes.size(), 2);
    std::vector<FrameBatch> sound;
    for (const FrameBatch &batch : file.batches)
        sound.push_back(batch);
    // Block 2 held the third group of four batches.
    sound.erase(sound.begin() + 8, sound.begin() + 12);
    qint64 soundFrames = 0;
    for (const FrameBatch &batch : sound)
        soundFrames += FrameBatch::lineCount(batch.text);
    QCOMPARE(answers.boxes.at(1).icon, QMessageBox::Warning);
    QCOMPARE(answers.boxes.at(1).text,
             QStringLiteral("Parts of the recording were damaged and have been left out; %1 frames were recovered.")
                 .arg(soundFrames));
    QCOMPARE(view1.toPlainText(), viewText(sound, 1));
    QCOMPARE(view2.toPlainText(), viewText(sound, 2));
}

void TestSessionRecovery::cleanFilesAreNotOffered()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SessionFileBuilder clean = unfinishedFile(2, 2);
    clean.addEnd();
    writeRaw(folder.filePath(QStringLiteral("clean.tvsession")), clean.bytes);
    // Not sessions of this version, or nothing at all: never offered, never read as frames.
    SessionFileBuilder later(1'700'000'000'000, SessionHeader::currentVersion + 1);
    writeRaw(folder.filePath(QStringLiteral("later.tvsession")), later.bytes);
    writeRaw(folder.filePath(QStringLiteral("empty.tvsession")), QByteArray());
    writeRaw(folder.filePath(QStringLiteral("other.tvsession")), QByteArray("not a session at all"));

    FrameLog view1;
    FrameLog view2;
    ModalAnswer none;
    SessionRecovery::offer(nullptr, view1, view2, SessionFolder(folder.path()));
    QCOMPARE(none.answered, 0);
    QVERIFY(view1.isEmpty());
    QVERIFY(view2.isEmpty());
    // Recovering one of them directly says why it cannot.
    for (const QString &name : {QStringLiteral("later.tvsession"), QStringLiteral("other.tvsession")}) {
        const SessionRecovery::Outcome outcome = SessionRecovery::recoverInto(folder.filePath(name), view1, view2);
        QVERIFY2(!outcome.error.isEmpty(), qPrintable(name));
        QCOMPARE(outcome.frames, 0);
    }
    QVERIFY(view1.isEmpty());
}

void TestSessionRecovery::recoveredViewsStayFlat()
{
    // Megabytes of text: it comes back exactly, and stays on the disk.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SessionFileBuilder file = unfinishedFile(300, 1000);
    const QString path = folder.filePath(QStringLiteral("long.tvsession"));
    writeRaw(path, file.bytes);
    FrameLog view1;
    FrameLog view2;
    const SessionRecovery::Outcome outcome = SessionRecovery::recoverInto(path, view1, view2);
    QCOMPARE(outcome.frames, qint64(file.frames));
    QVERIFY(view1.length() > 4 * 1024 * 1024);
    QVERIFY2(view1.heldLength() == 0, qPrintable(QString::number(view1.heldLength())));
    QCOMPARE(view1.toPlainText(), viewText(file.batches, 1));
    QCOMPARE(view2.toPlainText(), viewText(file.batches, 2));
}

void TestSessionRecovery::killedMeasurementIsRecovered()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs pseudo-terminals and SIGKILL");
#else
    PtyPair device;
    QVERIFY(device.isValid());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(MEASURING_CHILD), {device.slavePath()});
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("measuring"));

    // 200 frames a second, five at a time, each write's time noted.
    using Clock = std::chrono::steady_clock;
    QStringList sent;
    std::vector<Clock::time_point> sentAt;
    const auto start = Clock::now();
    int frame = 0;
    while (Clock::now() - start < std::chrono::seconds(3)) {
        QByteArray bytes;
        for (int i = 0; i < 5; ++i, ++frame) {
            const QString text = QStringLiteral("YY%1T%2E").arg(1000 + frame % 97).arg(frame * 5);
            bytes += text.toLatin1() + "\r\n";
            sent << text;
        }
        QVERIFY(device.write(bytes));
        sentAt.insert(sentAt.end(), 5, Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const auto killedAt = Clock::now();
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QString sessions;
    QDirIterator files(home.filePath(QStringLiteral("data")), {QStringLiteral("*.tvsession")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY(files.hasNext());
    sessions = QFileInfo(files.next()).absolutePath();

    FrameLog view1;
    FrameLog view2;
    {
        ModalAnswer answers({QMessageBox::Yes});
        SessionRecovery::offer(nullptr, view1, view2, SessionFolder(sessions));
        QCOMPARE(answers.boxes.size(), 1);
    }
    QStringList recovered;
    view1.forEachLine([&recovered](QStringView line) {
        if (!line.isEmpty())
            recovered << line.toString();
        return true;
    });
    // In order and nothing that was not sent: the sent frames begin with them.
    QVERIFY(recovered.size() <= sent.size());
    QCOMPARE(recovered, sent.mid(0, recovered.size()));
    // Every frame written up to a second before the kill is there.
    qsizetype dueBy = 0;
    while (dueBy < sent.size() && sentAt[std::size_t(dueBy)] <= killedAt - std::chrono::seconds(1))
        ++dueBy;
    QVERIFY2(recovered.size() >= dueBy,
             qPrintable(QStringLiteral("%1 recovered, %2 written a second before the kill, %3 sent")
                            .arg(recovered.size()).arg(dueBy).arg(sent.size())));
    QVERIFY(dueBy > 200);
    qInfo("%lld frames sent, %lld written a second or more before the kill, %lld recovered",
          qlonglong(sent.size()), qlonglong(dueBy), qlonglong(recovered.size()));
#endif
}

QTEST_MAIN(TestSessionRecovery)
#include "tst_sessionrecovery.moc"
