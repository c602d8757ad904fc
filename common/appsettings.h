#pragma once

#include <QString>
#include <QStringList>

// The per-user settings store. Every access opens the store for one read or
// write and closes it again, so no window ever holds a stale copy.
namespace AppSettings {

inline constexpr char organisation[] = "VORA";
inline constexpr char application[] = "TavlinApp";

QString language();
void setLanguage(const QString &code);

// true: single-port mode (also when the key is absent); false: dual-port mode.
bool useOneCom();
void setUseOneCom(bool useOneCom);

// Whether measurements are recorded to session files as they run (also when the key is absent).
bool recordMeasurements();
void setRecordMeasurements(bool record);

// Session files whose recovery question has been answered but that could not be given their
// end (a read-only file or folder), by absolute path; empty when the key is absent.
QStringList answeredSessions();
void setAnsweredSessions(const QStringList &paths);

} // namespace AppSettings
