/*
 * Carries one CSV export through its dialogs. The name comes from askName or from the save dialog,
 * and a type chosen from otherTypes picks its own writer. ".csv" is added when missing, and an
 * existing file is confirmed. Then the writer runs, and its Outcome picks the message shown. Each
 * step the user declines returns false before anything is written.
 */
#include "widgets/csvsaveflow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

bool CsvSaveFlow::run() const
{
    QStringList filters{filter};
    for (const FileType &type : otherTypes)
        filters << type.filter;
    QString chosenFilter = filter;
    // A provider reports no chosen filter, so chosenFilter stays `filter` and `write` is used.
    QString fileName = askName ? askName(parent, caption, defaultName, filter)
                               : QFileDialog::getSaveFileName(parent, caption, defaultName,
                                                              filters.join(QStringLiteral(";;")), &chosenFilter);
    if (fileName.isEmpty())
        return false;
    Write writeChosen = write;
    for (const FileType &type : otherTypes) {
        if (type.filter == chosenFilter)
            writeChosen = type.write;
    }
    bool suffixAdded = false;
    // The check ignores case: "Data.CSV" keeps its name, while "data" becomes "data.csv".
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        fileName += QLatin1String(".csv");
        suffixAdded = true;
    }

    const QString nativeName = QDir::toNativeSeparators(fileName);
    // The dialog confirmed the name the user typed, not one with the suffix added.
    if ((suffixAdded || !confirmOnlyAddedSuffix) && QFileInfo::exists(fileName)) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(parent, existsTitle, existsQuestion.arg(nativeName),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes)
            return false;
    }

    const Outcome outcome = writeChosen(fileName);
    if (!outcome.written) {
        // %1 gets the native name and %2 the writer's reason.
        QMessageBox::warning(parent, errorTitle, errorText.arg(nativeName, outcome.error));
        return false;
    }
    if (outcome.announce)
        QMessageBox::information(parent, successTitle, successText.arg(nativeName));
    return true;
}
