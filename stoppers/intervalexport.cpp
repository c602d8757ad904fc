/*
 * Sets up a CsvSaveFlow for one sensor's intervals and runs it. It sets the flow's captions,
 * default name and messages, and gives it two writers. The default file type gets the formatted
 * report and the extra type the plain interval table. Each writer asks the report source for its
 * data only when it is called with a file name.
 */
#include "stoppers/intervalexport.h"

#include "common/textfilewriter.h"
#include "review/intervaltable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

// The export began in the stoppers window, and its catalogue entries are that window's.
QString tr(const char *sourceText)
{
    return QCoreApplication::translate("StoppersWindow", sourceText);
}

} // namespace

namespace IntervalExport {

bool save(QWidget *parent, int sensor, const CsvSaveFlow::NameProvider &askName,
          const ReportSource &report)
{
    // Taken when the flow starts, so the default name tells when saving began, not when the file
    // is written.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    CsvSaveFlow flow;
    flow.parent = parent;
    flow.caption = sensor == 1 ? tr("Save Sensor 1 Intervals") : tr("Save Sensor 2 Intervals");
    flow.defaultName = QStringLiteral("Sensor%1_Intervals_%2.csv").arg(sensor).arg(stamp);
    flow.filter = tr("CSV Files (*.csv)");
    flow.confirmOnlyAddedSuffix = true;
    flow.existsTitle = tr("File exists");
    flow.existsQuestion = tr("The file %1 already exists.\nDo you want to replace it?");
    flow.errorTitle = tr("Error");
    flow.errorText = tr("Cannot write file %1:\n%2.");
    flow.successTitle = tr("Success");
    flow.successText =
        sensor == 1 ? tr("Sensor 1 intervals saved to %1") : tr("Sensor 2 intervals saved to %1");
    flow.askName = askName;
    flow.write = [sensor, &report](const QString &fileName) {
        // Only header.sensor and header.generated are overwritten; the rest of the header comes
        // from the source as it is at that moment.
        Report made = report();
        made.header.sensor = sensor;
        made.header.generated = QDateTime::currentDateTime();
        const QString text = IntervalReport::format(made.header, made.events, QLocale());
        const QString error = TextFileWriter::write(fileName, text);
        return CsvSaveFlow::Outcome{error.isEmpty(), error, true};
    };
    // The same intervals for analysis tools: a plain table, the same in every locale.
    flow.otherTypes.append({tr("Interval table for analysis (*.csv)"), [sensor, &report](const QString &fileName) {
                                // Only the events and the sensor go into IntervalTable::format;
                                // neither the header nor the locale is used.
                                const QString error =
                                    TextFileWriter::write(fileName, IntervalTable::format(report().events, sensor));
                                return CsvSaveFlow::Outcome{error.isEmpty(), error, true};
                            }});
    return flow.run();
}

} // namespace IntervalExport
