#pragma once

class FrameLog;
class QString;
class QWidget;

// "Save data 1"/"Save data 2": asks for a file name and writes a CSV file with a header line
// and one row per line of `rawView` that holds a match of `framePattern` (capture 1 the
// distance digits, 2 the time digits). Its dialogs and messages belong to `parent`.
void saveDataToCsv(QWidget *parent, const FrameLog &rawView, const QString &framePattern);
