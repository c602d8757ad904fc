#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which translation catalogue the program starts with.
namespace LanguageChoice {

// ":/translations/tavlin_" + code, as handed to QTranslator::load (which adds ".qm").
QString cataloguePath(const QString &code);

// The bare language code of a system UI-language tag: "pl-PL" -> "pl", "zh-Hans-CN" -> "zh".
QString languageCode(const QString &uiLanguageTag);

// Returns the code whose catalogue `tryLoad` accepted, or an empty string when none did.
// A stored language is the only candidate; otherwise the system's UI languages are tried
// in their order of preference.
QString startupLanguage(const QString &storedLanguage, const QStringList &uiLanguages,
                        const std::function<bool(const QString &code)> &tryLoad);

} // namespace LanguageChoice
