/*
 * Fills two lists from the news-type names and the stored filter and lets the user move types
 * between them. A list row and the vector entry at the same index stand for one type, so the two
 * must change together; adding and removing both go through Move, which keeps them in step. The
 * dialog writes nothing back: its caller reads Changed and ChosenFilter.
 */
#include "info/sel_news_types.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/profile.h"
#include "platform/text.h"

TSelNewsTypes::TSelNewsTypes(QWidget* owner, const std::string& iniFile) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("选择新闻类型"));
    m_chosenList = new QListWidget(this);
    m_availableList = new QListWidget(this);
    auto* add = new QPushButton(QStringLiteral("添加 <-"), this);
    auto* remove = new QPushButton(QStringLiteral("删除 ->"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("已选择的类型:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("可供选择的类型:"), this), 0, 2);
    grid->addWidget(m_chosenList, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_availableList, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 2, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &TSelNewsTypes::AddSelected);
    connect(remove, &QPushButton::clicked, this, &TSelNewsTypes::RemoveSelected);
    connect(m_availableList, &QListWidget::itemDoubleClicked, this, &TSelNewsTypes::AddSelected);
    connect(m_chosenList, &QListWidget::itemDoubleClicked, this, &TSelNewsTypes::RemoveSelected);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    info::NewsTypeFilter filter;
    filter.Parse(ReadProfileString("NEWSTYPE", "Filter", "0,0,0,0", iniFile));
    // Type numbers start at 1. A type without a name enters neither list, so ChosenFilter cannot
    // contain it.
    for (int t = 1; t <= info::kNewsTypes; ++t) {
        const std::string name = info::NewsTypeName(iniFile, t);
        if (name.empty())
            continue;
        // Number and name are appended in the same pass, which gives row n of a list the type at
        // index n of its vector.
        const bool chosen = filter.Has(t);
        (chosen ? m_chosen : m_available).push_back(uint8_t(t));
        (chosen ? m_chosenList : m_availableList)->addItem(GbkToQString(name));
    }
    m_chosenList->setCurrentRow(0);
    m_availableList->setCurrentRow(0);
}

void TSelNewsTypes::Move(QListWidget* from, std::vector<uint8_t>& fromTypes, QListWidget* to,
                         std::vector<uint8_t>& toTypes)
{
    // currentRow is -1 when nothing is selected; a move from an empty list then changes nothing
    // and leaves m_changed alone.
    const int row = from->currentRow();
    if (from->count() == 0 || row < 0 || row >= int(fromTypes.size()))
        return;
    // takeItem releases the item from its list and addItem gives it to the other one, so it is
    // neither copied nor deleted.
    to->addItem(from->takeItem(row));
    toTypes.push_back(fromTypes[size_t(row)]);
    fromTypes.erase(fromTypes.begin() + row);
    // The selection goes to the row above: after row 3 moves, row 2 is current; after row 0, the
    // new first row.
    from->setCurrentRow(row > 0 ? row - 1 : 0);
    // Stays true even when the type is later moved back.
    m_changed = true;
}

void TSelNewsTypes::RemoveSelected() { Move(m_chosenList, m_chosen, m_availableList, m_available); }
void TSelNewsTypes::AddSelected() { Move(m_availableList, m_available, m_chosenList, m_chosen); }

info::NewsTypeFilter TSelNewsTypes::ChosenFilter() const
{
    info::NewsTypeFilter filter;
    for (const uint8_t t : m_chosen)
        filter.Set(t, true);
    return filter;
}
