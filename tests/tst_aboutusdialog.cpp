/*
 * Tests the About dialog built by the main window: its widgets, fonts and layout order, its texts
 * with and without a translation catalogue, and how it opens and closes over a MainWindow. Each
 * test builds its own dialog or MainWindow, so nothing carries over between tests except the
 * settings store. Widgets are found by object name; a missing name gives a null pointer, which the
 * checks catch. Closing is checked through QPointer, which turns null once the dialog is deleted.
 */
#include "mainwindow/aboutusdialog.h"
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "mainwindow/mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTest>
#include <QTranslator>

#include <memory>

class TestAboutUsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void contentsAndLayout();
    void texts_data();
    void texts();
    void severalOpenAtOnce();
    void closingDeletes_data();
    void closingDeletes();
    void goesWithMainWindow();
};

void TestAboutUsDialog::init()
{
    TestSupport::resetSettings();
}

void TestAboutUsDialog::cleanup()
{
    // Clearing the settings again after each test means the next test does not depend on what this
    // one saved.
    init();
}

void TestAboutUsDialog::contentsAndLayout()
{
    const AboutUsDialog dialog;
    QCOMPARE(dialog.minimumWidth(), 400);
    auto *heading = dialog.findChild<QLabel *>(QStringLiteral("headingLabel"));
    auto *authors = dialog.findChild<QLabel *>(QStringLiteral("authorsLabel"));
    auto *banner = dialog.findChild<QLabel *>(QStringLiteral("bannerLabel"));
    auto *course = dialog.findChild<QLabel *>(QStringLiteral("courseLabel"));
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(heading && authors && banner && course && close);

    QCOMPARE(heading->font().weight(), QFont::Bold);
    // The numeric weight is checked as well, so the heading must be exactly 700 and not just some
    // other heavy weight.
    QCOMPARE(int(heading->font().weight()), 700);
    QCOMPARE(heading->font().pointSizeF(), authors->font().pointSizeF());
    QCOMPARE(heading->alignment(), Qt::AlignCenter);
    QCOMPARE(authors->alignment(), Qt::AlignCenter);
    QCOMPARE(course->alignment(), Qt::AlignCenter);
    QVERIFY(course->wordWrap());
    QVERIFY(!authors->font().bold());

    // The 768 x 227 banner keeps its proportions inside 100 x 100.
    const QImage source(QStringLiteral(":/images/GrantBanner.png"));
    QCOMPARE(source.size(), QSize(768, 227));
    // Keeping the proportions inside 100 x 100 limits the width to 100, and the height becomes 227
    // * 100 / 768 ≈ 29.6, shown as 29.
    QCOMPARE(banner->pixmap().size(), QSize(100, 29));
    // Smoothly scaled: averaged, not every n-th pixel picked (which this banner tells apart).
    const QImage smooth = source.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // If both scalings gave the same image, the comparison below could not tell a smooth scaling
    // from a fast one.
    QVERIFY(smooth != source.scaled(100, 100, Qt::KeepAspectRatio, Qt::FastTransformation));
    // The pixmap is converted to the reference image's format first, so the comparison looks only
    // at the pixels.
    QCOMPARE(banner->pixmap().toImage().convertToFormat(smooth.format()), smooth);
    QCOMPARE(banner->alignment(), Qt::AlignRight | Qt::AlignBottom);

    // Top to bottom: spacing 15, heading, 5, authors, 15, banner row, 10, course, 10, Close.
    QLayout *layout = dialog.layout();
    QVERIFY(layout);
    QCOMPARE(layout->count(), 10);
    // The lambda returns -1 for an item that is not a spacer, so a misplaced widget fails the
    // comparison instead of dereferencing null.
    const auto spacing = [layout](int index) {
        QSpacerItem *spacer = layout->itemAt(index)->spacerItem();
        return spacer ? spacer->sizeHint().height() : -1;
    };
    QCOMPARE(spacing(0), 15);
    QCOMPARE(layout->itemAt(1)->widget(), heading);
    QCOMPARE(spacing(2), 5);
    QCOMPARE(layout->itemAt(3)->widget(), authors);
    QCOMPARE(spacing(4), 15);
    QLayout *row = layout->itemAt(5)->layout();
    QVERIFY(row);
    QCOMPARE(row->count(), 2);
    QVERIFY(row->itemAt(0)->spacerItem());
    // The expanding spacer pushes the banner to the right edge of its row.
    QVERIFY(row->itemAt(0)->expandingDirections() & Qt::Horizontal);
    QCOMPARE(row->itemAt(1)->widget(), banner);
    QCOMPARE(spacing(6), 10);
    QCOMPARE(layout->itemAt(7)->widget(), course);
    QCOMPARE(spacing(8), 10);
    QCOMPARE(layout->itemAt(9)->widget(), close);
}

void TestAboutUsDialog::texts_data()
{
    QTest::addColumn<QString>("language"); // empty: no catalogue installed
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("course");

    const QString course = QStringLiteral("The program began as a student project in a "
        "measurement-systems course, carried out under academic supervision.");
    QTest::newRow("source") << QString() << QStringLiteral("About Us")
        << QStringLiteral("The program was written by: ") << QStringLiteral("Close") << course;
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("About Us")
        << QStringLiteral("The program was written by: ") << QStringLiteral("Close") << course;
    QTest::newRow("pl") << QStringLiteral("pl") << QStringLiteral("O nas")
        << QStringLiteral("Program został napisany przez: ") << QStringLiteral("Zamknij")
        << QStringLiteral("Program powstał jako projekt studencki w ramach kursu systemów "
                          "pomiarowych, realizowanego pod opieką naukową.");
}

void TestAboutUsDialog::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, close);
    QFETCH(QString, course);

    QTranslator catalogue;
    if (!language.isEmpty()) {
        // The catalogue must load; a missing file would otherwise quietly show the source texts
        // and still pass the English row.
        QVERIFY(catalogue.load(LanguageChoice::cataloguePath(language)));
        QCoreApplication::installTranslator(&catalogue);
    }
    const AboutUsDialog dialog;
    // The translator is removed right after the dialog is built. The checks below therefore show
    // that the texts are fixed when the dialog is made. It also means no installed translator
    // points at the local object after it is destroyed.
    QCoreApplication::removeTranslator(&catalogue);

    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("headingLabel"))->text(), heading);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("closeButton"))->text(), close);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("courseLabel"))->text(), course);
    // The authors are the same in every language, one per line.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("authorsLabel"))->text(),
             QStringLiteral("The Tavlin contributors\n"));
}

// Each "About us" opens another modeless dialog over the main window.
void TestAboutUsDialog::severalOpenAtOnce()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.appMenu->aboutUsAction->trigger();
    w.appMenu->aboutUsAction->trigger();

    const QList<AboutUsDialog *> dialogs = w.findChildren<AboutUsDialog *>();
    QCOMPARE(dialogs.size(), 2);
    QVERIFY(dialogs[0] != dialogs[1]);
    for (AboutUsDialog *dialog : dialogs) {
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog->parentWidget(), &w);
    }
    // No modal window is active, so the two dialogs do not block the main window.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QPointer<AboutUsDialog> first = dialogs[0];
    first->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    // A dialog with WA_DeleteOnClose is deleted later through the event loop, so the check polls
    // until the QPointer is null.
    QTRY_VERIFY(!first);
    QVERIFY(dialogs[1]->isVisible());
    // Only the closed dialog is gone; the other one stays open.
    QCOMPARE(w.findChildren<AboutUsDialog *>().size(), 1);
}

void TestAboutUsDialog::closingDeletes_data()
{
    QTest::addColumn<int>("how");
    // Each row closes the dialog in a different way: 0 with its Close button, 1 with Escape, and
    // any other value with close().
    QTest::newRow("Close button") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window close") << 2;
}

void TestAboutUsDialog::closingDeletes()
{
    QFETCH(int, how);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showAboutUsDialog();
    QPointer<AboutUsDialog> dialog = w.findChild<AboutUsDialog *>();
    QVERIFY(dialog);
    // The dialog must be on screen before the key click, so that Escape reaches a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    switch (how) {
    case 0:
        dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        break;
    case 1:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    default:
        QVERIFY(dialog->close());
        break;
    }
    QTRY_VERIFY(!dialog);
    // Closing the dialog leaves the main window open.
    QVERIFY(w.isVisible());
}

void TestAboutUsDialog::goesWithMainWindow()
{
    // The main window is never shown. This test only checks ownership, not what appears on screen.
    auto w = std::make_unique<MainWindow>();
    w->showAboutUsDialog();
    QPointer<AboutUsDialog> dialog = w->findChild<AboutUsDialog *>();
    QVERIFY(dialog);
    w.reset();
    // The dialog is a child of the main window, so destroying the window deletes it at once; no
    // wait is needed here.
    QVERIFY(!dialog);
}

QTEST_MAIN(TestAboutUsDialog)
#include "tst_aboutusdialog.moc"
