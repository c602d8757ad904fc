#include "widgets/csvsaveflow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

bool CsvSaveFlow::run() const
{
    QString fileName = askName ? askName(parent, caption, defaultName, filter)
                               : QFileDialog::getSaveFileName(parent, caption, defaultName, filter);
    if (fileName.isEmpty())
        return false;
    bool suffixAdded = false;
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

    const Outcome outcome = write(fileName);
    if (!outcome.written) {
        QMessageBox::warning(parent, errorTitle, errorText.arg(nativeName, outcome.error));
        return false;
    }
    if (outcome.announce)
        QMessageBox::information(parent, successTitle, successText.arg(nativeName));
    return true;
}
