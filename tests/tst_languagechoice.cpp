/*
 * Checks how LanguageChoice picks the start-up translation and how it maps a language tag to a
 * catalogue. startupLanguage receives the stored choice, the system's UI languages and a probe
 * that says whether a catalogue exists. The test's probe knows only en and pl, and it records each
 * code it is asked about. The recorded tries therefore show the order of the search and where it
 * stops.
 */
#include "common/languagechoice.h"

#include <QTest>

class TestLanguageChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupLanguage_data();
    void startupLanguage();
    void languageCode_data();
    void languageCode();
};

void TestLanguageChoice::startupLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("expectedTries");

    const QStringList polishFirst{QStringLiteral("pl-PL"), QStringLiteral("en-US")};
    // A stored language is the only one probed. When it has a catalogue it wins; when it has none,
    // as with de, the result is empty and the system list is never consulted.
    QTest::newRow("stored pl wins over the system") << QStringLiteral("pl")
        << QStringList{QStringLiteral("en-US")} << QStringLiteral("pl") << QStringList{QStringLiteral("pl")};
    QTest::newRow("stored de: no fallback to the system") << QStringLiteral("de") << polishFirst
        << QString() << QStringList{QStringLiteral("de")};
    // With nothing stored, each UI language is cut down to its language code and probed in order
    // until one answers. Here pl-PL answers at once, so en is never tried.
    QTest::newRow("absent, pl-PL then en-US") << QString() << polishFirst << QStringLiteral("pl")
        << QStringList{QStringLiteral("pl")};
    QTest::newRow("absent, fr-FR then pl-PL") << QString()
        << QStringList{QStringLiteral("fr-FR"), QStringLiteral("pl-PL")} << QStringLiteral("pl")
        << QStringList{QStringLiteral("fr"), QStringLiteral("pl")};
    QTest::newRow("absent, fr-FR alone") << QString() << QStringList{QStringLiteral("fr-FR")}
        << QString() << QStringList{QStringLiteral("fr")};
    QTest::newRow("absent, script tag reduced") << QString()
        << QStringList{QStringLiteral("zh-Hans-CN"), QStringLiteral("en-GB")} << QStringLiteral("en")
        << QStringList{QStringLiteral("zh"), QStringLiteral("en")};
    // With no stored choice and no system languages, nothing is probed and the result is empty.
    QTest::newRow("absent, no system languages") << QString() << QStringList() << QString()
        << QStringList();
}

void TestLanguageChoice::startupLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, expected);
    QFETCH(QStringList, expectedTries);

    const QStringList catalogues{QStringLiteral("en"), QStringLiteral("pl")};
    QStringList tries;
    const QString chosen = LanguageChoice::startupLanguage(stored, uiLanguages,
        [&](const QString &code) {
            tries << code;
            return catalogues.contains(code);
        });
    QCOMPARE(chosen, expected);
    QCOMPARE(tries, expectedTries);
}

void TestLanguageChoice::languageCode_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("code");
    QTest::newRow("pl-PL") << QStringLiteral("pl-PL") << QStringLiteral("pl");
    QTest::newRow("en-US") << QStringLiteral("en-US") << QStringLiteral("en");
    QTest::newRow("bare pl") << QStringLiteral("pl") << QStringLiteral("pl");
    // Only the part before the first hyphen is kept, so both script and region drop away:
    // zh-Hans-CN gives zh.
    QTest::newRow("zh-Hans-CN") << QStringLiteral("zh-Hans-CN") << QStringLiteral("zh");
}

void TestLanguageChoice::languageCode()
{
    QFETCH(QString, tag);
    QFETCH(QString, code);
    QCOMPARE(LanguageChoice::languageCode(tag), code);
    // The catalogue path is the resource prefix followed by the language code.
    QCOMPARE(LanguageChoice::cataloguePath(code), QStringLiteral(":/translations/tavlin_") + code);
}

// No application object is needed, since the choice is pure string work plus the probe.
QTEST_APPLESS_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
