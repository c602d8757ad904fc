/*
 * Checks CommandLine::answer, which returns the text to print for an argument list without the
 * program name, or nothing when the program should start normally. Each row checks whether an
 * answer comes back and what its first line is. The help text must also mention --version and keep
 * every line within 80 characters.
 */
#include "common/commandline.h"

#include <QTest>

#include <optional>

// The arguments the program answers itself, and that it leaves every other one alone.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answer_data();
    void answer();
};

void TestCommandLine::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("firstLine"); // of the answer

    // Only --version or --help, spelled in full and given as the sole argument, is answered.
    // Abbreviations, a single dash, an extra argument or a Qt option in front all leave the
    // arguments to the program.
    QTest::newRow("none: the program starts") << QStringList() << false << QString();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true
                               << QStringLiteral("tavlin 0.1");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true
                            << QStringLiteral("Usage: tavlin");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")} << false << QString();
    QTest::newRow("a file name") << QStringList{QStringLiteral("readings.csv")} << false << QString();
    QTest::newRow("abbreviation") << QStringList{QStringLiteral("--vers")} << false << QString();
    QTest::newRow("single dash") << QStringList{QStringLiteral("-help")} << false << QString();
    QTest::newRow("not the sole argument")
        << QStringList{QStringLiteral("--help"), QStringLiteral("x")} << false << QString();
    QTest::newRow("after a Qt option")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("--version")} << false << QString();
}

void TestCommandLine::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, answered);
    QFETCH(QString, firstLine);

    // The version is passed in, and the first line of the --version answer joins it to the program
    // name.
    const std::optional<QString> text = CommandLine::answer(arguments, QStringLiteral("0.1"));
    QCOMPARE(text.has_value(), answered);
    if (!text)
        return;
    QVERIFY(text->endsWith(u'\n'));
    QCOMPARE(text->section(u'\n', 0, 0), firstLine);
    if (arguments.first() == QLatin1String("--help")) {
        QVERIFY(text->contains(QLatin1String("--version")));
        for (const QString &line : text->split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
