#pragma once

#include "widgets/csvsaveflow.h"
#include "drops/dropevent.h"
#include "drops/intervalreport.h"

#include <QList>

#include <functional>

class QWidget;

// "Save Intervals" of one sensor: asks for a file name and writes IntervalReport's text (the
// file type chosen at first) or, when the user picks that type in the save dialog, the plain
// IntervalTable, with the CSV save flow's questions and messages. The stoppers window saves its
// live drops with it, the re-count dialog the drops of a recording counted again; its texts are
// the stoppers window's in both.
namespace IntervalExport {

// What goes into the file. `header.sensor` and `header.generated` are filled in by save().
struct Report
{
    IntervalReport::Header header;
    QList<DropEvent> events;
};

// Called once the dialogs are answered, so that the file holds what is known by then.
using ReportSource = std::function<Report()>;

// `sensor` is 1 or 2; `askName` replaces the save-file dialog when set. Returns whether a file
// was written.
bool save(QWidget *parent, int sensor, const CsvSaveFlow::NameProvider &askName,
          const ReportSource &report);

} // namespace IntervalExport
