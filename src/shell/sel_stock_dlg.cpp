#include "shell/sel_stock_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "platform/text.h"

namespace {

constexpr int kClientWidth = 462;
constexpr int kListTop = 8;
constexpr int kListHeight = 250;
constexpr int kPanelHeight = 40;

QRadioButton* Radio(QGroupBox* panel, const char* text, int x, bool checked = false)
{
    auto* b = new QRadioButton(QString::fromUtf8(text), panel);
    b->move(x, 16);
    b->adjustSize();
    b->setChecked(checked);
    return b;
}

}  // namespace

TSelStockDlg::TSelStockDlg(TBlockGroup& blocks, int marketCount, NameLookup names, int mode, int initialBlockLine,
                           QWidget* owner)
    : QDialog(owner), m_blocks(blocks), m_marketCount(marketCount), m_names(std::move(names))
{
    setWindowTitle(QStringLiteral("选择商品"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);

    ListBox2 = new QListWidget(this);
    ListBox2->setGeometry(8, kListTop, 140, kListHeight);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(156, kListTop, kClientWidth - 164, kListHeight);
    ListBox1->setViewMode(QListView::ListMode);
    ListBox1->setFlow(QListView::TopToBottom);
    ListBox1->setWrapping(true);
    ListBox1->setGridSize(QSize((kClientWidth - 164) / 4 - 2, 18));
    ListBox1->setUniformItemSizes(true);

    Panel3 = new QGroupBox(QStringLiteral("坐标:"), this);
    RadioButton1 = Radio(Panel3, "绝对坐标", 12);
    RadioButton2 = Radio(Panel3, "相对坐标", 120, true);
    Panel2 = new QGroupBox(QStringLiteral("数据项:"), this);
    RadioButton8 = Radio(Panel2, "开盘价", 12);
    RadioButton9 = Radio(Panel2, "最高价", 100);
    RadioButton10 = Radio(Panel2, "最低价", 188);
    RadioButton7 = Radio(Panel2, "收盘价", 276, true);
    Panel1 = new QGroupBox(QStringLiteral("类型:"), this);
    RadioButton3 = Radio(Panel1, "差价（D1 - D2）", 12, true);
    RadioButton4 = Radio(Panel1, "比价（D1 / D2）", 150);
    XPRadioButton1 = Radio(Panel1, "差价及比价", 288);

    Label1 = new QLabel(QStringLiteral("提示: 可以使用智能键盘"), this);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);

    connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { ListBox2Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    LayOut(mode);
    FillLists(initialBlockLine);
}

void TSelStockDlg::LayOut(int mode)
{
    const int panelTop = kListTop + kListHeight + 6;
    const QRect panelRect(8, panelTop, kClientWidth - 16, kPanelHeight);
    int lastBottom = kListTop + kListHeight;
    int distance = 14;
    Panel3->setGeometry(panelRect);
    Panel2->setGeometry(panelRect);
    Panel1->setGeometry(panelRect.translated(0, kPanelHeight + 5));
    Panel3->setVisible(mode == 1);
    Panel2->setVisible(mode == 2);
    Panel1->setVisible(mode == 2);
    if (mode == 1) {
        lastBottom = Panel3->geometry().bottom() + 1;
    } else if (mode == 2) {
        lastBottom = Panel1->geometry().bottom() + 1;
        distance = 16;
    }
    Label1->adjustSize();
    Label1->move(8, lastBottom + distance);
    Button1->setGeometry(kClientWidth - 176, Label1->y() - 4, 80, 24);
    Button2->setGeometry(kClientWidth - 88, Label1->y() - 4, 80, 24);
    setFixedSize(kClientWidth, Button1->geometry().bottom() + 1 + 10);
}

void TSelStockDlg::FillLists(int blockLine)
{
    m_blockTable.clear();
    m_chosen = STKPTR::None();
    ListBox2->blockSignals(true);
    ListBox2->clear();
    auto add = [this](const TBlock* b) {
        if (b && int(m_blockTable.size()) < kMaxBlocks) {
            m_blockTable.push_back(b);
            ListBox2->addItem(GbkToQString(market::FieldText(b->name, sizeof(b->name))));
        }
    };
    // Market blocks in market order, then the preset and the user blocks in their groups' order.
    for (int m = 0; m < m_marketCount; ++m)
        add(m_blocks.FindBlockById(m_blocks.FindClassBlock(TBlockGroup::kKindMarket, m, 0)));
    for (int16_t group : {TBlockGroup::kGroupPreset, TBlockGroup::kGroupUser}) {
        for (const TBlockGroupRecord& g : m_blocks.Groups()) {
            if (g.number != group)
                continue;
            for (int16_t id : g.blockIds)
                add(m_blocks.FindBlockById(id));
        }
    }
    ListBox2->blockSignals(false);
    const int lines = int(m_blockTable.size());
    ListBox2->setCurrentRow(blockLine >= 0 && blockLine < lines ? blockLine : 0);
    ListBox2Click();
}

void TSelStockDlg::ListBox2Click()
{
    ListBox1->blockSignals(true);
    ListBox1->clear();
    const int line = ListBox2->currentRow();
    if (line >= 0 && line < int(m_blockTable.size())) {
        for (const TBlockItem& item : m_blockTable[size_t(line)]->items)
            ListBox1->addItem(GbkToQString(m_names ? m_names(item.market, item.index) : std::string()));
    }
    ListBox1->blockSignals(false);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    ListBox1Click();
}

void TSelStockDlg::ListBox1Click()
{
    const int line = ListBox2->currentRow();
    const int row = ListBox1->currentRow();
    if (line >= 0 && line < int(m_blockTable.size()) && row >= 0) {
        const TBlock* b = m_blockTable[size_t(line)];
        if (row < int(b->items.size()))
            m_chosen = STKPTR(b->items[size_t(row)].market, int(b->items[size_t(row)].index));
    }
    Button1->setEnabled(!m_chosen.IsNone());
}

void TSelStockDlg::ChooseInstrument(STKPTR key)
{
    if (key.IsNone())
        return;
    m_chosen = key;
    Button1->setEnabled(true);
    Button1Click();
}

void TSelStockDlg::Button1Click()
{
    if (!m_chosen.IsNone())
        accept();
}
