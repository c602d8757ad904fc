#include "mainwindow/dataexport.h"

#include "rawview/framecsv.h"
#include "rawview/framelog.h"

#include "widgets/csvsaveflow.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

namespace {

// The export's texts belong to the main window, which shows them.
QString tr(const char *sourceText)
{
    return QCoreApplication::translate("MainWindow", sourceText);
}

} // namespace

void saveDataToCsv(QWidget *parent, const FrameLog &rawView, const QString &framePattern)
{
    CsvSaveFlow flow;
    flow.parent = parent;
    flow.caption = tr("Save Data");
    // A bare name: the dialog starts in its current directory.
    flow.defaultName = QStringLiteral("VORA_%1.csv")
                           .arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    flow.filter = tr("CSV Files (*.csv)");
    flow.existsTitle = tr("File exists");
    flow.existsQuestion = tr("The file %1 already exists.\nDo you want to replace it?");
    flow.errorTitle = tr("Error");
    flow.errorText = tr("Cannot write file %1:\n%2.");
    flow.successTitle = tr("Success");
    flow.successText = tr("Data has been saved to %1");
    // Streamed from the log to the file a piece at a time: a log of an hour at full rate
    // holds tens of millions of frames.
    flow.write = [&rawView, &framePattern](const QString &fileName) {
        const FrameCsv::FileResult result = FrameCsv::writeFile(
            fileName, FrameCsv::header(), rawView,
            QRegularExpression(framePattern));
        return CsvSaveFlow::Outcome{result.written, result.error, result.rows > 0};
    };
    flow.run();
}
