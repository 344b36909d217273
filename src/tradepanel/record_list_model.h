#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include "core/earray.h"

// A report list over one of the engine's record arrays, newest record first. Sync() compares the
// array with the copy taken at the last sync: records appended since then are inserted at the top
// and a changed record repaints its own row, so a reply never rebuilds a list of thousands of rows.
// A filter or a shrunken array rebuilds it.
template <class T>
class TRecordListModel : public QAbstractTableModel {
public:
    TRecordListModel(int columns, const char* const* captions, const int* widths, QObject* parent,
                     bool newestFirst = true)
        : QAbstractTableModel(parent), m_columns(columns), m_captions(captions), m_widths(widths),
          m_newestFirst(newestFirst)
    {
    }

    void SetSource(const EArray<T>* source)
    {
        m_source = source;
        Rebuild();
    }
    void SetFilter(std::function<bool(const T&)> filter)
    {
        m_filter = std::move(filter);
        Rebuild();
    }

    void Sync()
    {
        const int n = m_source ? m_source->Count() : 0;
        const int old = int(m_snapshot.size());
        if (n < old) {
            Rebuild();
            return;
        }
        const T* items = m_source->Items();
        if (!m_filter && int(m_rows.size()) == old) {
            SyncAll(items, n, old);
            return;
        }
        std::vector<int> rows;
        rows.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            const int i = m_newestFirst ? n - 1 - k : k;
            if (!m_filter || m_filter(items[i]))
                rows.push_back(i);
        }
        if (!Merge(rows, items, old))
            Rebuild();
    }

    void Rebuild()
    {
        beginResetModel();
        m_rows.clear();
        m_snapshot.clear();
        if (m_source) {
            const T* items = m_source->Items();
            m_snapshot.assign(items, items + m_source->Count());
            for (int k = 0; k < m_source->Count(); ++k) {
                const int i = m_newestFirst ? m_source->Count() - 1 - k : k;
                if (!m_filter || m_filter(items[i]))
                    m_rows.push_back(i);
            }
        }
        endResetModel();
    }

    // The array index of a row (-1 when the row or the record no longer exists).
    int RecordIndex(int row) const
    {
        if (row < 0 || row >= int(m_rows.size()) || !m_source || m_rows[size_t(row)] >= m_source->Count())
            return -1;
        return m_rows[size_t(row)];
    }
    const T* Record(int row) const
    {
        const int i = RecordIndex(row);
        return i < 0 ? nullptr : &(*m_source)[i];
    }
    int ColumnWidth(int column) const { return m_widths[column]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
            return QString::fromUtf8(m_captions[section]);
        return {};
    }
    QVariant data(const QModelIndex& at, int role) const override
    {
        const T* record = Record(at.row());
        if (!record)
            return {};
        switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(Cell(*record, at.column()));
        case Qt::ForegroundRole: {
            const QColor c = CellColour(*record, at.column());
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::BackgroundRole: return QColor(QRgb(at.row() % 2 ? 0xF5F5F5 : 0xFFFFFF));
        default: return {};
        }
    }

protected:
    virtual std::string Cell(const T& record, int column) const = 0;
    virtual QColor CellColour(const T&, int) const { return {}; }

private:
    // Every record is shown: the new ones are inserted as a block, a changed one repaints its row.
    void SyncAll(const T* items, int n, int old)
    {
        if (n > old) {
            const int first = m_newestFirst ? 0 : old;
            beginInsertRows(QModelIndex(), first, first + n - old - 1);
            m_rows.insert(m_rows.begin() + first, size_t(n - old), 0);
            for (int i = old; i < n; ++i)
                m_rows[size_t(m_newestFirst ? n - 1 - i : i)] = i;
            m_snapshot.insert(m_snapshot.end(), items + old, items + n);
            endInsertRows();
        }
        for (int i = 0; i < old; ++i) {
            if (std::memcmp(&m_snapshot[size_t(i)], &items[i], sizeof(T)) == 0)
                continue;
            m_snapshot[size_t(i)] = items[i];
            const int row = m_newestFirst ? n - 1 - i : i;
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
        }
    }

    bool Before(int a, int b) const { return m_newestFirst ? a > b : a < b; }
    bool Changed(const T* items, int i, int old) const
    {
        return i >= old || std::memcmp(&m_snapshot[size_t(i)], &items[i], sizeof(T)) != 0;
    }

    // Walks the shown rows and the rows the array gives now (both in display order): rows that
    // left are removed, new ones inserted, changed ones repainted. False when too much changed
    // for row-by-row signals (the caller rebuilds).
    bool Merge(const std::vector<int>& rows, const T* items, int old)
    {
        constexpr int kMaxMoves = 64;
        int moves = 0;
        for (size_t i = 0, j = 0; (i < m_rows.size() || j < rows.size()) && moves <= kMaxMoves;) {
            if (i < m_rows.size() && j < rows.size() && m_rows[i] == rows[j])
                ++i, ++j;
            else if (j < rows.size() && (i >= m_rows.size() || Before(rows[j], m_rows[i])))
                ++j, ++moves;
            else
                ++i, ++moves;
        }
        if (moves > kMaxMoves)
            return false;
        const std::vector<int> was = m_rows;
        size_t i = 0, j = 0;
        int row = 0;
        while (i < was.size() || j < rows.size()) {
            if (i < was.size() && j < rows.size() && was[i] == rows[j]) {
                if (Changed(items, rows[j], old))
                    emit dataChanged(index(row, 0), index(row, m_columns - 1));
                ++i, ++j, ++row;
            } else if (j < rows.size() && (i >= was.size() || Before(rows[j], was[i]))) {
                beginInsertRows(QModelIndex(), row, row);
                m_rows.insert(m_rows.begin() + row, rows[j]);
                endInsertRows();
                ++j, ++row;
            } else {
                beginRemoveRows(QModelIndex(), row, row);
                m_rows.erase(m_rows.begin() + row);
                endRemoveRows();
                ++i;
            }
        }
        m_snapshot.assign(items, items + (m_source ? m_source->Count() : 0));
        return true;
    }

    const EArray<T>* m_source = nullptr;
    std::function<bool(const T&)> m_filter;
    std::vector<int> m_rows;
    std::vector<T> m_snapshot;
    int m_columns;
    const char* const* m_captions;
    const int* m_widths;
    bool m_newestFirst;
};

namespace tradepanel {
// The colours of the lists' direction and open/close cells (screen RGB).
inline QColor DirectionColour(bool buy) { return buy ? QColor(QRgb(0xFF0000)) : QColor(QRgb(0x007F00)); }
inline QColor OffsetColour(char openClose)
{
    switch (openClose) {
    case '0': return QColor(QRgb(0x000000));
    case '1': return QColor(QRgb(0xD200D2));
    case '3': return QColor(QRgb(0x0000FF));
    default: return QColor(QRgb(0xFF0000));
    }
}
}  // namespace tradepanel
