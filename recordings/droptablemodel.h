#pragma once

#include "drops/dropevent.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

#include <array>
#include <optional>

// The drops of a recording counted again, one row each in the order of the count: sensor,
// time of day, interval since the sensor's drop before (none for its first) and depth.
class DropTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SensorColumn, TimeColumn, IntervalColumn, DepthColumn, ColumnCount };

    explicit DropTableModel(QObject *parent = nullptr);

    // `intervalsMs` per sensor as the count gave them: one for each drop of the sensor after
    // its first.
    void setDrops(const QList<DropEvent> &events, const std::array<QList<qint64>, 2> &intervalsMs);
    void clear();

    const DropEvent &event(int row) const { return drops.at(row); }
    std::optional<qint64> intervalMs(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The headers in the current language.
    void retranslate();

private:
    QList<DropEvent> drops;
    // Per row; -1 for a sensor's first drop.
    QList<qint64> intervals;
};
