#pragma once

#include <QDialog>

class QPushButton;

// Who wrote the program, where it began, and the funding banner.
class AboutUsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutUsDialog(QWidget *parent = nullptr);

private:
    QPushButton *closeButton = nullptr;
};
