/*
 * Lets the user edit one block's name and instrument list, and turns the widgets back into a
 * draft. The list widget is the working copy: each row carries its instrument packed into
 * Qt::UserRole, so moving or deleting rows needs no parallel container, and Draft reads the rows
 * in display order. Typed codes run from AddCodes through FindCode and Holds to AddKey. OK closes
 * the dialog only when OkClick accepts the name. The edits are held by const reference, so they
 * must outlive the dialog and are not changed here.
 */
#include "market/ui/modi_bk.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"
#include "platform/ui/list_moves.h"

namespace {

constexpr int kCodeFieldChars = 256;
constexpr int kShownUnknownCodes = 5;

// Packs a key into the 32-bit value stored in a row: market in bits 0-7, cls in bits 8-15, index
// in bits 16-31. Market 1, cls 2, index 3 becomes 0x00030201. Unpack must mirror this layout.
uint32_t Pack(const blocks::StockKey& key)
{
    return uint32_t(key.market) | uint32_t(key.cls) << 8 | uint32_t(key.index) << 16;
}

blocks::StockKey Unpack(uint32_t packed)
{
    return {uint8_t(packed & 0xFF), uint8_t(packed >> 8 & 0xFF), uint16_t(packed >> 16)};
}

// Valid only for rows whose Qt::UserRole was set with Pack; a row without it would read as market
// 0, index 0.
blocks::StockKey KeyOf(const QListWidgetItem* item) { return Unpack(item->data(Qt::UserRole).toUInt()); }

using block_editor::Button;

}  // namespace

namespace block_editor {
QPushButton* Button(const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    // In a QDialog, Enter in a line edit also clicks an auto-default button. The name and code
    // fields handle returnPressed themselves, so such a click would come on top of their own
    // action.
    b->setAutoDefault(false);
    return b;
}
}  // namespace block_editor

// The result is UTF-8, while the name comes in as GBK; it is used, and converted, only for Taken.
std::string BlockNameMessage(EBlockNameError error, const std::string& nameGbk)
{
    switch (error) {
    case EBlockNameError::None:
        return {};
    case EBlockNameError::Empty:
        return "请输入板块名称。  ";
    case EBlockNameError::BadCharacter:
        return "板块名称中有不能使用的字符（“[”、“]”或无法保存的字符），请换一个名称。  ";
    case EBlockNameError::Reserved:
        return "“FileInfo”不能用作板块名称。  ";
    case EBlockNameError::Taken:
        return "已有名为“" + GbkToUtf8(nameGbk) + "”的板块，请换一个名称。  ";
    }
    return {};
}

// A draftIndex outside the drafts falls back to -1, so the dialog then creates a new block instead
// of indexing past the end.
TModiBk::TModiBk(const TBlockEdits& edits, int draftIndex, const blocks::IMarketDirectory* dir, QWidget* owner)
    : QDialog(owner), m_edits(edits), m_draftIndex(draftIndex >= 0 && draftIndex < edits.Count() ? draftIndex : -1),
      m_dir(dir)
{
    setWindowTitle(m_draftIndex < 0 ? QStringLiteral("新建板块") : QStringLiteral("修改板块"));
    auto* nameLabel = new QLabel(QStringLiteral("板块名称:"), this);
    EditName = new QLineEdit(this);
    LimitGbkLength(EditName, TBlockEdits::kMaxNameBytes);

    ListItems = new QListWidget(this);
    ListItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListItems->setMinimumSize(260, 280);
    ButtonUp = Button("上移", this);
    ButtonDown = Button("下移", this);
    ButtonRemove = Button("删除", this);

    ComboMarket = new QComboBox(this);
    // The item data is the market slot; -1 stands for all markets, and FindCode tests for it by
    // sign.
    ComboMarket->addItem(QStringLiteral("全部市场"), -1);
    // Slots stop below 255, which keeps them within the 8-bit market field of a key. Without a
    // directory only the "all markets" entry exists.
    if (m_dir)
        for (int m = 0; m < m_dir->MarketSlotCount() && m < 255; ++m)
            if (m_dir->IsMarketLoaded(m)) {
                std::string name = m_dir->MarketName(m);
                if (name.empty())
                    name = m_dir->MarketFolder(m);
                ComboMarket->addItem(GbkToQString(name), m);
            }
    EditCode = new QLineEdit(this);
    EditCode->setMaxLength(kCodeFieldChars);
    EditCode->setPlaceholderText(QStringLiteral("可输入多个代码"));
    EditCode->setMinimumWidth(150);
    ButtonAdd = Button("添加", this);
    LabelCount = new QLabel(this);
    ButtonOk = Button("确定", this);
    ButtonCancel = Button("取消", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(EditName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("品种:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(ListItems, 1, 1, 1, 3);
    auto* moves = new QVBoxLayout;
    moves->addWidget(ButtonUp);
    moves->addWidget(ButtonDown);
    moves->addSpacing(12);
    moves->addWidget(ButtonRemove);
    moves->addStretch();
    grid->addLayout(moves, 1, 4);
    grid->addWidget(LabelCount, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("市场:"), this), 3, 0);
    grid->addWidget(ComboMarket, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("代码:"), this), 3, 2);
    grid->addWidget(EditCode, 3, 3);
    grid->addWidget(ButtonAdd, 3, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    grid->addLayout(bottom, 4, 0, 1, 5);
    grid->setColumnStretch(3, 1);

    // Existing items are appended directly, not through AddKey: their stored order is kept and
    // neither the duplicate check nor the size limit is applied to them.
    if (m_draftIndex >= 0) {
        const TBlockDraft& d = m_edits.Drafts()[size_t(m_draftIndex)];
        EditName->setText(GbkToQString(d.nameGbk));
        for (const blocks::StockKey& key : d.items) {
            auto* item = new QListWidgetItem(ItemText(key), ListItems);
            item->setData(Qt::UserRole, Pack(key));
        }
    } else {
        EditName->setText(GbkToQString(m_edits.NewName()));
    }
    // With the whole name selected, typing replaces it at once.
    EditName->selectAll();

    // The signals are connected after the fields are filled, so filling them runs no handler; the
    // closing UpdateButtons call sets the first button states and the count.
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddCodes(); });
    connect(EditCode, &QLineEdit::returnPressed, this, [this] { AddCodes(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(ButtonUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(ListItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    auto ok = [this] {
        if (OkClick())
            accept();
    };
    connect(ButtonOk, &QPushButton::clicked, this, ok);
    connect(EditName, &QLineEdit::returnPressed, this, ok);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateButtons();
}

// Falls back to "(market:index)" when there is no directory or it does not know the instrument, so
// such a row stays visible and can still be moved or removed. leftJustified pads short codes and
// names but does not cut long ones.
QString TModiBk::ItemText(const blocks::StockKey& key) const
{
    std::string code;
    uint8_t cls = 0;
    if (!m_dir || !m_dir->Instrument(key.market, key.index, cls, code))
        return QStringLiteral("(%1:%2)").arg(key.market).arg(key.index);
    QString text = GbkToQString(code).leftJustified(8);
    const TMarketData* store = market::StoreAt(key.market);
    // The name is optional: it is added only when the store has a name table and the index lies
    // inside it.
    if (store && store->Names() && key.index < store->Count()) {
        const NAMETBL& n = store->Names()[key.index];
        text += GbkToQString(market::FieldText(n.name, sizeof n.name)).leftJustified(6) + QStringLiteral("  ");
    }
    std::string market = m_dir->MarketName(key.market);
    if (market.empty())
        market = m_dir->MarketFolder(key.market);
    return text + GbkToQString(market);
}

// Selection changes call this through the signal, but the count label also depends on the number
// of rows, so code that adds or removes rows calls it directly.
void TModiBk::UpdateButtons()
{
    const bool any = !ListItems->selectedItems().isEmpty();
    ButtonRemove->setEnabled(any);
    ButtonUp->setEnabled(any);
    ButtonDown->setEnabled(any);
    LabelCount->setText(QStringLiteral("共 %1 个品种（最多 %2 个）").arg(ListItems->count()).arg(TBlockGroup::kMaxItems));
}

// Compares market and index only; two keys that differ just in cls count as the same instrument.
// The scan is linear over the rows.
bool TModiBk::Holds(const blocks::StockKey& key) const
{
    for (int i = 0; i < ListItems->count(); ++i) {
        const blocks::StockKey k = KeyOf(ListItems->item(i));
        if (k.market == key.market && k.index == key.index)
            return true;
    }
    return false;
}

// The spelling is the outer loop, so an exact match in a later market wins over an upper-case
// match in an earlier one. An instrument that is found but that ResolveKey refuses does not end
// the search. Use key only when the result is true.
bool TModiBk::FindCode(const std::string& code, blocks::StockKey& key) const
{
    if (!m_dir)
        return false;
    const int chosen = ComboMarket->currentData().toInt();
    const std::string forms[3] = {code, GbkUpperAscii(code), GbkLowerAscii(code)};
    for (const std::string& form : forms) {
        if (chosen >= 0) {
            const int index = m_dir->FindInstrumentInMarketByCode(chosen, form);
            if (index >= 0 && blocks::ResolveKey(m_dir, chosen, index, key))
                return true;
            continue;
        }
        for (int m = 0; m < m_dir->MarketSlotCount() && m < 255; ++m) {
            if (!m_dir->IsMarketLoaded(m))
                continue;
            const int index = m_dir->FindInstrumentInMarketByCode(m, form);
            if (index >= 0 && blocks::ResolveKey(m_dir, m, index, key))
                return true;
        }
    }
    return false;
}

// Checks both limits itself, so it can be called without AddCodes. The new row becomes the only
// selected one and is scrolled into view.
bool TModiBk::AddKey(const blocks::StockKey& key)
{
    if (Holds(key) || ListItems->count() >= TBlockGroup::kMaxItems)
        return false;
    auto* item = new QListWidgetItem(ItemText(key), ListItems);
    item->setData(Qt::UserRole, Pack(key));
    ListItems->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    ListItems->scrollToItem(item);
    UpdateButtons();
    return true;
}

int TModiBk::AddCodes()
{
    // A run of separators counts as one and empty parts are dropped: "600000,, 000001;" gives two
    // codes. An empty field gives none, and then no message appears.
    const QStringList codes =
        EditCode->text().split(QRegularExpression(QStringLiteral("[\\s,;，；]+")), Qt::SkipEmptyParts);
    int added = 0;
    QStringList unknown;
    QStringList held;
    bool full = false;
    // The order of the tests decides the message: a code already in the block is reported as held
    // even when the block is full. Only a new, known code meets the limit, and the codes after it
    // are not looked up.
    for (const QString& c : codes) {
        blocks::StockKey key;
        if (!FindCode(QStringToGbk(c), key)) {
            unknown << c;
        } else if (Holds(key)) {
            held << c;
        } else if (ListItems->count() >= TBlockGroup::kMaxItems) {
            full = true;
            break;
        } else {
            added += AddKey(key);
        }
    }
    // "“a、b”", or past five codes "“a、b、c、d、e”等 n 个".
    auto list = [](const QStringList& names) {
        // The number after the shortened list is the total, not the rest: seven names show the
        // first five and then 7.
        QString text = QStringLiteral("“") + names.mid(0, kShownUnknownCodes).join(QStringLiteral("、")) +
                       QStringLiteral("”");
        if (names.size() > kShownUnknownCodes)
            text += QStringLiteral("等 %1 个").arg(names.size());
        return text;
    };
    QString text;
    if (full)
        text += QStringLiteral("一个板块最多只能有 %1 个品种。\n").arg(TBlockGroup::kMaxItems);
    if (!unknown.isEmpty())
        text += QStringLiteral("找不到代码%1。\n").arg(list(unknown));
    if (!held.isEmpty())
        text += QStringLiteral("%1已在板块中。\n").arg(list(held));
    if (!text.isEmpty()) {
        // Each sentence ends with a newline; the last one is dropped before the text is shown.
        text.chop(1);
        MessageBox(0, (text + QStringLiteral("  ")).toStdString(), "提示", MB_OK | MB_ICONINFORMATION);
    }
    // The text stays when a code was unknown or the block was full, so it can be corrected. Codes
    // already held do not keep it.
    if (unknown.isEmpty() && !full)
        EditCode->clear();
    EditCode->setFocus();
    return added;
}

void TModiBk::RemoveSelected()
{
    const QList<QListWidgetItem*> items = ListItems->selectedItems();
    if (items.isEmpty())
        return;
    // Finds the topmost removed row whatever order selectedItems returns. With rows 2 and 4
    // selected, next ends as 2 either way, because deleting an item takes it out of the list and
    // shifts only the rows below it.
    int next = ListItems->row(items.front());
    for (QListWidgetItem* item : items) {
        next = std::min(next, ListItems->row(item));
        delete item;
    }
    // Selects the row that moved into the gap, or the last row when the end of the list was
    // removed.
    if (ListItems->count() > 0)
        ListItems->setCurrentRow(std::min(next, ListItems->count() - 1));
    UpdateButtons();
}

void TModiBk::MoveSelected(int delta)
{
    MoveSelectedListItems(ListItems, delta);
    // Scrolls towards the direction of the move, so the leading end of the selection stays in
    // view.
    if (const QList<QListWidgetItem*> items = ListItems->selectedItems(); !items.isEmpty())
        ListItems->scrollToItem(delta < 0 ? items.front() : items.back());
}

void TModiBk::keyPressEvent(QKeyEvent* event)
{
    // Delete removes rows only while the list has the focus; other keys keep the dialog's usual
    // handling.
    if (event->key() == Qt::Key_Delete && ListItems->hasFocus()) {
        RemoveSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

TBlockDraft TModiBk::Draft() const
{
    // Starts from a copy of the edited draft, so whatever else it holds besides name and items is
    // carried over. Nothing is validated here; OkClick does that for the name.
    TBlockDraft d;
    if (m_draftIndex >= 0)
        d = m_edits.Drafts()[size_t(m_draftIndex)];
    d.nameGbk = QStringToGbk(EditName->text().trimmed());
    d.items.clear();
    d.items.reserve(size_t(ListItems->count()));
    for (int i = 0; i < ListItems->count(); ++i)
        d.items.push_back(KeyOf(ListItems->item(i)));
    return d;
}

bool TModiBk::OkClick()
{
    const QString typed = EditName->text().trimmed();
    const std::string name = QStringToGbk(typed);
    // An error from CheckName takes precedence; the round trip through GBK is compared only for a
    // name that passed.
    EBlockNameError error = m_edits.CheckName(name, m_draftIndex);
    // A character GBK cannot hold would be saved as '?'.
    if (error == EBlockNameError::None && GbkToQString(name) != typed)
        error = EBlockNameError::BadCharacter;
    if (error == EBlockNameError::None)
        return true;
    MessageBox(0, BlockNameMessage(error, name), "提示", MB_OK | MB_ICONINFORMATION);
    EditName->setFocus();
    EditName->selectAll();
    return false;
}
