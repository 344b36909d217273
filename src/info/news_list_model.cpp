/*
 * Maps list rows onto two stores: notices take the first rows, entries follow in reverse of their
 * stored order, and one closing row ends the list. EntryAt turns a row into an entry and RowOf
 * does the opposite, so a change to the row order has to be made in both. Changes to the row count
 * sit between Qt's begin and end calls, which keep attached views in step.
 */
#include "info/news_list_model.h"

#include <cstdio>
#include <cstring>

#include <QColor>

#include "core/packed_time.h"
#include "platform/text.h"

void TNewsListModel::SetEntries(std::vector<NEWSENTRY> entries, bool filling)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_filling = filling;
    endResetModel();
}

void TNewsListModel::AddNotice(std::string lineGbk)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_notices.insert(m_notices.begin(), std::move(lineGbk));
    endInsertRows();
}

int TNewsListModel::rowCount(const QModelIndex& parent) const
{
    // The extra row is the closing line, so a model without entries still has one row.
    return parent.isValid() ? 0 : int(m_notices.size() + m_entries.size()) + 1;
}

const NEWSENTRY* TNewsListModel::EntryAt(int row) const
{
    const int i = row - int(m_notices.size());
    if (i < 0 || i >= int(m_entries.size()))
        return nullptr;
    // With 2 notices and 5 entries, row 2 gives i = 0 and entry 4, the newest; row 6 gives entry
    // 0; row 7 gives i = 5 and was rejected above.
    return &m_entries[m_entries.size() - 1 - size_t(i)];
}

int64_t TNewsListModel::IdAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    if (row < int(m_notices.size()))
        return kNoticeLine;
    const NEWSENTRY* e = EntryAt(row);
    // Null here can only mean the closing row, as the range and the notices are already dealt
    // with.
    return e ? int64_t(e->id) : kMoreLine;
}

int TNewsListModel::RowOf(uint32_t id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return int(m_notices.size() + (m_entries.size() - 1 - i));
    return -1;
}

void TNewsListModel::MarkRead(uint32_t id)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    m_entries[m_entries.size() - 1 - size_t(row - int(m_notices.size()))].flags |= 1;
    emit dataChanged(index(row), index(row));
}

std::string TNewsListModel::LineText(const NEWSENTRY& e)
{
    char head[32];
    std::snprintf(head, sizeof head, "  %2u/%02u %2u:%02u ", PackedMonth(e.stamp), PackedDay(e.stamp),
                  PackedHour(e.stamp), PackedMinute(e.stamp));
    // The length is bounded because a title may fill its array without a closing zero.
    return std::string(head) + std::string(e.title, strnlen(e.title, sizeof e.title));
}

QVariant TNewsListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (row < int(m_notices.size()))
            return GbkToQString(m_notices[size_t(row)]);
        if (const NEWSENTRY* e = EntryAt(row))
            return GbkToQString(LineText(*e));
        return m_filling ? QStringLiteral("◇ 正在补全新闻，请稍候...") : QStringLiteral("◇ 查看更多新闻...");
    }
    if (role == Qt::ForegroundRole) {
        if (row < int(m_notices.size()))
            return QColor(255, 128, 0);
        const NEWSENTRY* e = EntryAt(row);
        return e && e->IsRead() ? QColor(192, 192, 192) : QColor(255, 255, 0);
    }
    return {};
}
