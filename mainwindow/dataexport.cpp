#include "mainwindow/dataexport.h"

#include "mainwindow/framecsv.h"
#include "mainwindow/framelog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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
    // A bare name: the dialog starts in its current directory.
    const QString defaultName = QStringLiteral("VORA_%1.csv")
                                    .arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    QString fileName = QFileDialog::getSaveFileName(parent, tr("Save Data"), defaultName,
                                                    tr("CSV Files (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QLatin1String(".csv");

    const QString nativeName = QDir::toNativeSeparators(fileName);
    if (QFileInfo::exists(fileName)) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            parent, tr("File exists"),
            tr("The file %1 already exists.\nDo you want to replace it?").arg(nativeName),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes)
            return;
    }

    // Streamed from the log to the file a piece at a time: a log of an hour at full rate
    // holds tens of millions of frames. It is read only now, after the dialogs, so frames
    // that arrived while they were open are included.
    const FrameCsv::FileResult result = FrameCsv::writeFile(
        fileName, tr("Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n"), rawView,
        QRegularExpression(framePattern));
    if (!result.written) {
        QMessageBox::warning(parent, tr("Error"),
                             tr("Cannot write file %1:\n%2.").arg(nativeName, result.error));
        return;
    }
    if (result.rows > 0)
        QMessageBox::information(parent, tr("Success"), tr("Data has been saved to %1").arg(nativeName));
}
