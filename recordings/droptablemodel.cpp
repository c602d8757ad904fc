/*
 * Keeps a copy of the counted drops and, for each row, the interval that ends at that drop, taken
 * from that drop's own sensor's list. Views read both through data(), and callers read them back
 * through event() and intervalMs(). Every change goes through a model reset, so views never see
 * the two lists differ in length.
 */
#include "recordings/droptablemodel.h"

#include <QLocale>

DropTableModel::DropTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DropTableModel::setDrops(const QList<DropEvent> &events, const std::array<QList<qint64>, 2> &intervalsMs)
{
    beginResetModel();
    drops = events;
    intervals.clear();
    intervals.reserve(drops.size());
    // seen counts each sensor's drops so far, and the k-th drop of a sensor (from 0) takes
    // interval k-1 of that sensor's list. For example, sensor 2 drops at rows 0, 2 and 3 get -1,
    // intervalsMs[1][0] and intervalsMs[1][1]. If a list is shorter than its drops, the remaining
    // drops get -1.
    std::array<qsizetype, 2> seen{0, 0};
    for (const DropEvent &drop : drops) {
        // Any sensor value other than 2 is put with the first sensor's list.
        const std::size_t s = drop.sensor == 2 ? 1 : 0;
        const qsizetype k = seen[s]++;
        // The sensor's first drop logs no interval.
        intervals << (k > 0 && k - 1 < intervalsMs[s].size() ? intervalsMs[s].at(k - 1) : -1);
    }
    endResetModel();
}

void DropTableModel::clear()
{
    beginResetModel();
    drops.clear();
    intervals.clear();
    endResetModel();
}

std::optional<qint64> DropTableModel::intervalMs(int row) const
{
    // Any negative entry, not only -1, reads as no interval, as does a row outside the table.
    if (row < 0 || row >= intervals.size() || intervals.at(row) < 0)
        return std::nullopt;
    return intervals.at(row);
}

int DropTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(drops.size());
}

int DropTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DropTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= drops.size())
        return {};
    // Alignment is answered for any valid row and any column. Times read from the left and numbers
    // from the right.
    if (role == Qt::TextAlignmentRole)
        return index.column() == TimeColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const DropEvent &drop = drops.at(index.row());
    switch (index.column()) {
    case SensorColumn:
        return drop.sensor;
    case TimeColumn:
        return drop.time.toString(QStringLiteral("hh:mm:ss.zzz"));
    case IntervalColumn: {
        const std::optional<qint64> interval = intervalMs(index.row());
        // The number gets the locale's digit grouping, and a sensor's first drop leaves the cell
        // empty.
        return interval ? QVariant(QLocale().toString(*interval)) : QVariant();
    }
    case DepthColumn:
        return drop.difference;
    default:
        return {};
    }
}

QVariant DropTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SensorColumn:
        return tr("Sensor");
    case TimeColumn:
        return tr("Drop time");
    case IntervalColumn:
        return tr("Interval [ms]");
    case DepthColumn:
        return tr("Drop [mm]");
    default:
        return {};
    }
}

void DropTableModel::retranslate()
{
    // The header texts are produced by tr() on each headerData() call, so telling the views that
    // every column changed is enough.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
