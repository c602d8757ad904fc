/*
 * Builds a fixed dialog of centred labels (a bold heading, the authors, a banner image at the
 * right and a wrapped note on where the program began), stacked with set spacing above a Close
 * button.
 */
#include "mainwindow/aboutusdialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

AboutUsDialog::AboutUsDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Us"));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(tr("The program was written by: "), this);
    heading->setObjectName(QStringLiteral("headingLabel"));
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    // One author per line.
    auto *authors = new QLabel(tr("The Tavlin contributors\n"), this);
    authors->setObjectName(QStringLiteral("authorsLabel"));
    authors->setAlignment(Qt::AlignCenter);

    // Close accepts the dialog, so exec() returns QDialog::Accepted; Escape or the title bar's
    // close button reject it instead.
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The stretch ahead of the banner pushes it to the right edge of its row.
    auto *bannerRow = new QHBoxLayout;
    bannerRow->addStretch();
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("bannerLabel"));
    // A missing resource leaves the label without a pixmap; otherwise the scaled copy fits inside
    // 100×100 keeping its proportions, so a 400×200 image becomes 100×50.
    const QPixmap image(QStringLiteral(":/images/GrantBanner.png"));
    if (!image.isNull())
        banner->setPixmap(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    banner->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    banner->setAccessibleName(tr("Funding banner"));
    bannerRow->addWidget(banner);

    auto *course = new QLabel(tr("The program began as a student project in a measurement-systems "
                                 "course, carried out under academic supervision."),
                              this);
    course->setObjectName(QStringLiteral("courseLabel"));
    course->setAlignment(Qt::AlignCenter);
    course->setWordWrap(true);

    layout->addSpacing(15);
    layout->addWidget(heading);
    layout->addSpacing(5);
    layout->addWidget(authors);
    layout->addSpacing(15);
    layout->addLayout(bannerRow);
    layout->addSpacing(10);
    layout->addWidget(course);
    layout->addSpacing(10);
    layout->addWidget(closeButton);
}
