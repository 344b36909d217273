#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "market/news_index.h"

// The lines of the news list, newest first: notice lines that arrived while the view was open, the
// entries of the chosen type and branch, and the closing line "◇ 查看更多新闻...". Titles are decoded
// only for the rows on show.
class TNewsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int64_t kMoreLine = -2;
    static constexpr int64_t kNoticeLine = -4;

    using QAbstractListModel::QAbstractListModel;

    // entries ascending by id (as the news index lists them); shown newest first.
    void SetEntries(std::vector<NEWSENTRY> entries, bool filling);
    void AddNotice(std::string lineGbk);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The news id of a row, kMoreLine or kNoticeLine; 0 outside the list.
    int64_t IdAt(int row) const;
    const NEWSENTRY* EntryAt(int row) const;
    // The row of a news id, -1 when it is not listed.
    int RowOf(uint32_t id) const;
    void MarkRead(uint32_t id);
    int EntryCount() const { return int(m_entries.size()); }

    // "  %2u/%02u %2u:%02u <title>" of an entry (GBK).
    static std::string LineText(const NEWSENTRY& entry);

private:
    std::vector<std::string> m_notices;  // newest first
    std::vector<NEWSENTRY> m_entries;    // ascending by id
    bool m_filling = false;
};
