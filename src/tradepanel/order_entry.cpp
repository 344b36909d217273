/*
 * Runs the order entry area: it resolves the typed contract, keeps price and volume boxes in step
 * with it, and places orders. The same widgets serve a simple and a classic layout, switched by
 * SetSimpleLayout. Buttons of both layouts end in PlaceManualOrder, which checks, logs, confirms
 * and sends. m_instrument holds the contract last accepted by ComboBox1001Exit and selects the
 * book for prices, while CurrentContract looks the typed text up anew. Most handlers finish with
 * RefreshOrderPrice, so box contents must be set before it runs.
 */
#include "tradepanel/order_entry.h"

#include <cmath>
#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/gbk.h"
#include "tradepanel/classic_order_buttons.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "views/report_fields.h"
#include "trading/trade_arrays.h"
#include "trading/trade_engine.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

using namespace tradepanel;

namespace {

// Must match the word CheckOrder compares with; otherwise the price box's own default would be
// refused as a bad number.
constexpr const char* kCurrentPrice = "当前价";
// Row order equals OffsetKind, because the row index is used directly as the kind.
constexpr const char* kOffsetRows[3] = {"1.开仓", "2.平今", "3.平仓"};

// Words for the log and the confirmation. The kind is a parameter because the typed one and the
// one really sent can differ. A negative price means market and is spelled out, so -1 is not shown
// as a price.
std::string OrderWords(const OrderRequest& r, int offsetKind, bool hedge)
{
    char text[256];
    const char* offset = offsetKind == kOpen ? "开仓" : offsetKind == kCloseToday ? "平今" : "平仓";
    if (r.price < 0)
        std::snprintf(text, sizeof(text), "%s %s %s %i手 价格: 市价（任意价），%s", r.code.c_str(),
                      r.buy ? "买入" : "卖出", offset, r.volume, hedge ? "保值" : "投机");
    else
        std::snprintf(text, sizeof(text), "%s %s %s %i手 价格: %.2f，%s", r.code.c_str(), r.buy ? "买入" : "卖出",
                      offset, r.volume, r.price, hedge ? "保值" : "投机");
    return text;
}

// A refused close whose text says the volume is too large gets the advice of how to close.
bool IsOverCloseText(const std::string& text)
{
    for (const char* words : {"过平仓", "超过可平仓数量", "超过可平今数量", "大于可平仓数量", "超过可平数量"})
        if (text.find(words) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Creates the widgets of both layouts once. Switching later shows, hides and re-places them, so
// their texts and connections survive.
TOrderEntry::TOrderEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1012"));
    setAttribute(Qt::WA_StyledBackground);  // the open/close colour of the area
    ComboBox1001 = new QComboBox(this);
    ComboBox1001->setEditable(true);
    ComboBox1001->setMaxVisibleItems(12);
    CheckBox1004 = new QCheckBox(QStringLiteral("保值"), this);
    ComboBox1002 = new QComboBox(this);
    for (const char* row : kOffsetRows)
        ComboBox1002->addItem(QString::fromUtf8(row));
    XPEdit1001 = new QLineEdit(QStringLiteral("1"), this);
    // Lets the box be empty while typing and stops at five digits. The range is tested later:
    // 99999 can be typed but ParseVolume refuses it.
    XPEdit1001->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    ComboBox1005 = new QComboBox(this);
    ComboBox1005->addItems({QStringLiteral("1.限价"), QStringLiteral("3.市价")});
    XPEdit1002 = new QLineEdit(this);
    XPUpDown1003Up = new QToolButton(this);
    XPUpDown1003Up->setArrowType(Qt::UpArrow);
    XPUpDown1003Down = new QToolButton(this);
    XPUpDown1003Down->setArrowType(Qt::DownArrow);
    XPButton1026 = new QPushButton(QStringLiteral("查可开数量"), this);
    Label1005 = new QLabel(this);
    XPButton1002 = new QPushButton(QStringLiteral("复位"), this);
    XPButton1032 = new QPushButton(QStringLiteral("买入"), this);
    XPButton1032->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #d01010; font-weight: bold; }"));
    XPButton1033 = new QPushButton(QStringLiteral("卖出"), this);
    XPButton1033->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #108010; font-weight: bold; }"));
    XPButton1032->setMinimumHeight(30);
    XPButton1033->setMinimumHeight(30);
    CheckBox1001 = new QCheckBox(QStringLiteral("一键下单"), this);

    XPEdit6 = new QLineEdit(this);
    XPEdit6->setReadOnly(true);
    XPEdit7 = new QLineEdit(this);
    XPEdit7->setReadOnly(true);
    Label20 = new QLabel(this);
    Label20->setStyleSheet(QStringLiteral("color: green"));
    Label36 = new QLabel(this);
    Label36->setStyleSheet(QStringLiteral("color: red"));
    // QLabel has no click signal, so presses on the two quote labels are caught in eventFilter.
    Label20->installEventFilter(this);
    Label36->installEventFilter(this);
    OwnerDrawPanel1 = new TClassicOrderButtons(this);
    connect(OwnerDrawPanel1, &TClassicOrderButtons::OrderClicked, this, [this](int tag) { XPButton32Click(tag); });
    connect(OwnerDrawPanel1, &TClassicOrderButtons::CancelAllClicked, this, [this] { emit CancelAllClicked(); });
    connect(OwnerDrawPanel1, &TClassicOrderButtons::QueryClicked, this, [this] { XPButton39Click(); });
    // Must follow the creation of the widgets, since laying out touches those of both layouts
    // through their pointers.
    LayOutSimple();

    // Typing and picking from the list end in the same handler: the first signal covers leaving
    // the edit or Enter, the second a choice in the list.
    connect(ComboBox1001->lineEdit(), &QLineEdit::editingFinished, this, [this] { ComboBox1001Exit(); });
    connect(ComboBox1001, &QComboBox::activated, this, [this](int) { ComboBox1001Exit(); });
    connect(ComboBox1002, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox1002Change(); });
    connect(ComboBox1005, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox1005Change(); });
    // clicked, unlike toggled, is not emitted by setChecked, so setting the box from code does not
    // run the handler.
    connect(CheckBox1004, &QCheckBox::clicked, this, [this] { ShowClosableVolume(); });
    connect(XPEdit1002, &QLineEdit::editingFinished, this, [this] { XPEdit1002Exit(); });
    connect(XPUpDown1003Up, &QToolButton::clicked, this, [this] { XPUpDown1003ChangingEx(true); });
    connect(XPUpDown1003Down, &QToolButton::clicked, this, [this] { XPUpDown1003ChangingEx(false); });
    connect(XPButton1026, &QPushButton::clicked, this, [this] { XPButton1026Click(); });
    connect(XPButton1002, &QPushButton::clicked, this, [this] { XPButton1002Click(); });
    connect(XPButton1032, &QPushButton::clicked, this, [this] { XPButton1032Click(true); });
    connect(XPButton1033, &QPushButton::clicked, this, [this] { XPButton1032Click(false); });
    // As clicked comes from the user alone, the handler can untick the box itself without being
    // called again.
    connect(CheckBox1001, &QCheckBox::clicked, this, [this] { CheckBox1001Click(true); });
}

// The returned layout has no parent yet; the caller must add it to the grid, which then owns it
// and deletes it at the next switch.
QHBoxLayout* TOrderEntry::PriceRow()
{
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(0);
    priceRow->addWidget(XPEdit1002, 1);
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    XPUpDown1003Up->setFixedSize(16, 11);
    XPUpDown1003Down->setFixedSize(16, 11);
    stepper->addWidget(XPUpDown1003Up);
    stepper->addWidget(XPUpDown1003Down);
    priceRow->addLayout(stepper);
    return priceRow;
}

QLabel* TOrderEntry::Caption(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->show();  // also when the entry is on screen already
    // Remembered so that NewGrid can delete the captions; the input widgets are not in this list
    // and survive.
    m_captions.push_back(label);
    return label;
}

// The grid of a layout in place of the other one and its captions, with the contract's caption.
QGridLayout* TOrderEntry::NewGrid()
{
    // A widget accepts one layout at a time, so the old one must go before the new grid is made.
    // Deleting it leaves the placed widgets alive, as they belong to their parent widget.
    delete layout();
    for (QLabel* label : m_captions)
        delete label;
    // The pointers are dangling after the loop and must be gone before Caption adds new ones.
    m_captions.clear();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    grid->addWidget(Caption("合约"), 0, 0);
    return grid;
}

// Besides placing the widgets it must undo the hiding done by LayOutClassic, and hide what belongs
// to the other layout: widgets outside a grid would otherwise stay visible at their old place.
void TOrderEntry::LayOutSimple()
{
    QGridLayout* grid = NewGrid();
    grid->addWidget(ComboBox1001, 0, 1, 1, 2);
    grid->addWidget(CheckBox1004, 0, 3);
    grid->addWidget(Caption("开平"), 1, 0);
    grid->addWidget(ComboBox1002, 1, 1);
    grid->addWidget(Caption("手数"), 1, 2);
    grid->addWidget(XPEdit1001, 1, 3);
    grid->addWidget(Caption("价格"), 2, 0);
    grid->addLayout(PriceRow(), 2, 1);
    grid->addWidget(ComboBox1005, 2, 2);
    grid->addWidget(XPButton1026, 2, 3);
    grid->addWidget(Label1005, 3, 0, 1, 4);
    grid->addWidget(XPButton1032, 4, 0, 1, 2);
    grid->addWidget(XPButton1033, 4, 2, 1, 2);
    grid->addWidget(XPButton1002, 5, 0, 1, 2);
    grid->addWidget(CheckBox1001, 5, 2, 1, 2);
    grid->setRowStretch(6, 1);
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1002), static_cast<QWidget*>(XPButton1032),
                       static_cast<QWidget*>(XPButton1033), static_cast<QWidget*>(XPButton1002),
                       static_cast<QWidget*>(Label1005)})
        w->show();
    // Asking for the openable volume makes sense for an open, so the button depends on the chosen
    // row and is left out of the list above.
    XPButton1026->setVisible(ComboBox1002->currentIndex() == kOpen);
    for (QWidget* w : {static_cast<QWidget*>(XPEdit6), static_cast<QWidget*>(XPEdit7),
                       static_cast<QWidget*>(Label20), static_cast<QWidget*>(Label36),
                       static_cast<QWidget*>(OwnerDrawPanel1)})
        w->hide();
}

// The offset box and the two big buttons are hidden here; OwnerDrawPanel1 reports a tag that
// decides side and offset together.
void TOrderEntry::LayOutClassic()
{
    QGridLayout* grid = NewGrid();
    grid->addWidget(ComboBox1001, 0, 1);
    grid->addWidget(Caption("资金"), 0, 2);
    grid->addWidget(XPEdit6, 0, 3);
    grid->addWidget(Caption("手数"), 1, 0);
    grid->addWidget(XPEdit1001, 1, 1);
    grid->addWidget(Caption("买价"), 1, 2);
    grid->addWidget(Label20, 1, 3);
    grid->addWidget(Caption("价格"), 2, 0);
    grid->addLayout(PriceRow(), 2, 1);
    grid->addWidget(Caption("卖价"), 2, 2);
    grid->addWidget(Label36, 2, 3);
    grid->addWidget(Caption("类型"), 3, 0);
    grid->addWidget(ComboBox1005, 3, 1);
    grid->addWidget(Caption("可开"), 3, 2);
    grid->addWidget(XPEdit7, 3, 3);
    // These two boxes are handed to OwnerDrawPanel1 instead of this grid; LayOutSimple puts them
    // back into its own.
    OwnerDrawPanel1->TakeBoxes(CheckBox1004, CheckBox1001);
    grid->addWidget(OwnerDrawPanel1, 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1002), static_cast<QWidget*>(XPButton1032),
                       static_cast<QWidget*>(XPButton1033), static_cast<QWidget*>(XPButton1002),
                       static_cast<QWidget*>(Label1005), static_cast<QWidget*>(XPButton1026)})
        w->hide();
    for (QWidget* w : {static_cast<QWidget*>(XPEdit6), static_cast<QWidget*>(XPEdit7),
                       static_cast<QWidget*>(Label20), static_cast<QWidget*>(Label36),
                       static_cast<QWidget*>(OwnerDrawPanel1)})
        w->show();
}

void TOrderEntry::SetSimpleLayout(bool simple)
{
    // Without this return an unchanged setting would rebuild the grid and wipe what the user has
    // typed.
    if (simple == m_simple)
        return;
    m_simple = simple;
    // The chosen contract moves to the other layout and is reset there.
    if (simple)
        LayOutSimple();
    else
        LayOutClassic();
    // The style sheet set in ComboBox1002Change selects #Panel1012, so the row colour applies
    // under the simple layout's name and not under the other.
    setObjectName(simple ? QStringLiteral("Panel1012") : QStringLiteral("Panel12"));
    ComboBox1002->setCurrentIndex(kOpen);
    // Called directly because setCurrentIndex emits nothing when the row is already "1.开仓". It
    // reads m_simple, so it has to come after the switch.
    ComboBox1002Change();
    XPButton1002Click();
}

void TOrderEntry::SetKeyboardOrders(bool on) { OwnerDrawPanel1->SetKeyboardOrders(on); }

void TOrderEntry::ShowFunds(double available)
{
    XPEdit6->setText(QString::number(available, 'f', 2));
}

bool TOrderEntry::eventFilter(QObject* watched, QEvent* event)
{
    // Matching the watched pointer against the two labels also makes the cast valid. The event is
    // passed on to the base class afterwards.
    if (event->type() == QEvent::MouseButtonPress && (watched == Label20 || watched == Label36))
        Label20Click(static_cast<QLabel*>(watched));
    return QWidget::eventFilter(watched, event);
}

// Serves both quote labels and copies the shown price into the price box. An empty label or "0.00"
// fails ParsePrice, so the box keeps its text.
void TOrderEntry::Label20Click(const QLabel* label)
{
    double price = 0;
    const std::string shown = label->text().left(15).toStdString();
    const std::string text(TrimBlanks(shown));
    if (ParsePrice(text, price) && price > 0.0001)
        XPEdit1002->setText(QString::fromStdString(text));
}

void TOrderEntry::SetLabel(const QString& text, const char* colour)
{
    Label1005->setStyleSheet(QStringLiteral("color: %1").arg(QString::fromLatin1(colour)));
    Label1005->setText(text);
}

// Returns null without an engine, for blank text and for an unknown code; callers must test it.
// The text is converted first, as the contract table holds GBK.
const CContractInfo* TOrderEntry::CurrentContract() const
{
    if (!m_engine)
        return nullptr;
    const std::string code = Utf8ToGbk(TrimBlanks(ComboBox1001->currentText().toStdString()));
    return code.empty() ? nullptr : trading::FindContract(m_engine->Contracts(), code);
}

void TOrderEntry::Reset()
{
    ComboBox1001->clear();
    // Set before the reset below, whose RefreshOrderPrice then empties the price box instead of
    // writing "当前价".
    m_instrument = STKPTR::None();
    XPButton1002Click();
    CheckBox1004->setChecked(false);
    Label1005->clear();
}

void TOrderEntry::FillContracts()
{
    const QSignalBlocker block(ComboBox1001);
    ComboBox1001->clear();
    if (!m_engine)
        return;
    for (const CContractInfo& c : m_engine->Contracts())
        ComboBox1001->addItem(QString::fromStdString(GbkToUtf8(trading::FieldText(c.code))));
    // Adding rows to an empty combo box makes the first one current. Index -1 and an empty edit
    // keep that contract from looking chosen.
    ComboBox1001->setCurrentIndex(-1);
    ComboBox1001->setEditText(QString());
}

// Takes over the text of the contract box. byUser is false when code has set the text, and an
// unknown contract then gives no error message.
void TOrderEntry::ComboBox1001Exit(bool byUser)
{
    const CContractInfo* c = CurrentContract();
    if (!c) {
        m_instrument = STKPTR::None();
        RefreshOrderPrice();
        // A box left blank is no mistake, so the message needs some text.
        if (byUser && !ComboBox1001->currentText().trimmed().isEmpty())
            SetLabel(QStringLiteral("指定的合约不存在或不可交易。"), "red");
        return;
    }
    const STKPTR key = KeyOf(c->stock);
    // The signal also comes when the edit is left unchanged. Comparing the keys keeps the typed
    // price and volume in that case; they are replaced only for another contract.
    if (!(key == m_instrument)) {
        m_instrument = key;
        XPEdit1002->clear();
        // The clamp makes a default volume of 0 into 1, so the box starts with a number
        // ParseVolume accepts.
        XPEdit1001->setText(QString::number(std::clamp(c->defaultVolume, kMinVolume, kMaxVolume)));
        Label1005->clear();
    }
    const QString code = QString::fromStdString(GbkToUtf8(trading::FieldText(c->code)));
    // Replaces the typed spelling by the one in the table; equal text is left alone.
    if (ComboBox1001->currentText() != code)
        ComboBox1001->setEditText(code);
    // Comes after the price was cleared, since an empty box is what makes it write "当前价".
    RefreshOrderPrice();
    ShowClosableVolume();
}

void TOrderEntry::SelectContract(const CContractInfo& contract)
{
    // The number shown was queried for the contract chosen before.
    XPEdit7->clear();
    ComboBox1001->setEditText(QString::fromStdString(GbkToUtf8(trading::FieldText(contract.code))));
    ComboBox1001Exit(false);
    // The simple layout returns to an open at a limit price; the classic one keeps its price type.
    if (m_simple)
        XPButton1002Click();
}

// Fills the entry from given values. Hedge and offset are set before ComboBox1001Exit, because the
// closable volume it shows depends on both. The volume is set after it, because a change of
// contract overwrites the box with the default.
void TOrderEntry::LoadOrder(const std::string& codeGbk, bool buy, int offsetKind, bool hedge, int volume)
{
    CheckBox1004->setChecked(hedge);
    ComboBox1002->setCurrentIndex(std::clamp(offsetKind, 0, 2));
    ComboBox1001->setEditText(QString::fromStdString(GbkToUtf8(codeGbk)));
    ComboBox1001Exit(false);
    const CContractInfo* c = CurrentContract();
    // Zero or less asks for the contract's default, or 1 when the code is unknown.
    if (volume <= 0)
        volume = c ? c->defaultVolume : 1;
    XPEdit1001->setText(QString::number(std::clamp(volume, kMinVolume, kMaxVolume)));
    XPEdit1002->clear();
    // Back to limit before the refresh, which would clear and disable the price box for a market
    // order. A disabled box could not take the focus below either.
    ComboBox1005->setCurrentIndex(0);
    RefreshOrderPrice();
    XPEdit1002->setFocus();
    (buy ? XPButton1032 : XPButton1033)->setDefault(true);
}

// Collects the raw texts for CheckOrder. The offset kind is a parameter because the classic
// buttons bring their own and ComboBox1002 is hidden there.
OrderInput TOrderEntry::Input(bool buy, int offsetKind) const
{
    OrderInput in;
    in.contract = ComboBox1001->currentText().toStdString();
    in.buy = buy;
    in.offsetKind = offsetKind;
    in.volumeText = XPEdit1001->text().toStdString();
    in.marketPrice = ComboBox1005->currentIndex() == 1;
    in.priceText = PriceText();
    in.hedge = CheckBox1004->isChecked();
    return in;
}

std::string TOrderEntry::PriceText() const { return XPEdit1002->text().toStdString(); }

// Depends on the price type alone: true for "1.限价", whatever the price box holds.
bool TOrderEntry::FollowsCurrentPrice() const { return ComboBox1005->currentIndex() == 0; }

// Handles both big buttons; buy tells which. When the order is refused or abandoned the input
// stays as it was, ready for correction.
bool TOrderEntry::XPButton1032Click(bool buy)
{
    const int kind = std::clamp(ComboBox1002->currentIndex(), 0, 2);
    if (!PlaceManualOrder(buy, kind))
        return false;
    // After a close the entry returns to "1.开仓", so the next click does not close again by
    // surprise; an open leaves volume and row alone.
    if (m_resetToOpen && kind != kOpen)
        XPButton1002Click();
    // Replaces a typed limit price, so that the next order is priced from the book. A market order
    // has no price text to restore.
    if (m_resetToNow && ComboBox1005->currentIndex() == 0) {
        XPEdit1002->setText(QString::fromUtf8(kCurrentPrice));
        RefreshOrderPrice();
    }
    emit OrderSent();
    return true;
}

void TOrderEntry::XPEdit1002Exit()
{
    double p = 0;
    // Text such as "12x" is replaced by "当前价", or by nothing while no contract is chosen. A
    // readable price stays exactly as typed.
    if (!ParsePrice(PriceText(), p) && PriceText() != kCurrentPrice)
        XPEdit1002->setText(m_instrument.IsNone() ? QString() : QString::fromUtf8(kCurrentPrice));
}

// The tag selects a table entry holding the side and the offset kind.
bool TOrderEntry::XPButton32Click(int tag)
{
    const ClassicOrderKey& key = ClassicOrderKeyOf(tag);
    return PlaceAndReset(key.buy, key.offsetKind);
}

// Differs from XPButton1032Click in leaving the offset row alone, which the classic layout does
// not use.
bool TOrderEntry::PlaceAndReset(bool buy, int offsetKind)
{
    if (!PlaceManualOrder(buy, offsetKind))
        return false;
    if (m_resetToNow && ComboBox1005->currentIndex() == 0) {
        XPEdit1002->setText(QString::fromUtf8(kCurrentPrice));
        RefreshOrderPrice();
    }
    emit OrderSent();
    return true;
}

// Returns true when the library has accepted the order, with result 0. The callers rely on this
// before they reset the boxes and emit OrderSent.
bool TOrderEntry::PlaceManualOrder(bool buy, int offsetKind)
{
    if (!m_engine || !m_engine->Dll().OrderInsert)
        return false;
    // Without a book or an instrument the prices are 0, and CheckOrder then refuses "当前价" but
    // still accepts a typed price.
    const BookPrices book = m_book && !m_instrument.IsNone() ? m_book(m_instrument) : BookPrices{};
    const TTradeEngine* engine = m_engine;
    const OrderCheck check = CheckOrder(Input(buy, offsetKind), m_engine->Contracts(), book,
                                        [engine](const char* ex) { return engine->IsCloseTodayContract(ex); },
                                        m_manualOffset);
    if (!check.ok) {
        MessageBox(0, check.refusal, "下单失败", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return false;
    }
    const OrderRequest& r = check.request;
    const int typedKind = std::clamp(offsetKind, 0, 2);
    const bool hedge = CheckBox1004->isChecked();
    // Logged before the question, so an order the user gives up also leaves a trace. This line
    // shows the kind as typed.
    Log("手工下单: " + OrderWords(r, typedKind, hedge) + "。");
    if (check.closeTodayReplaced) {
        const CContractInfo* c = CurrentContract();
        Log(std::string("市场") + std::string(c ? trading::FieldText(c->exchange) : std::string_view()) +
            "无需使用平今，以平仓代替。");
    }
    // The question must name what will really be sent. If "平今" was chosen where the exchange does
    // not need it, the log says 平今 and the question 平仓.
    const int shownKind = check.closeTodayReplaced ? kClose : typedKind;
    // With "一键下单" ticked there is no question and the order goes straight on.
    if (!CheckBox1001->isChecked()) {
        const std::string question = OrderWords(r, shownKind, hedge) + "，确认吗？  ";
        if (MessageBox(0, question, "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
            Log("用户放弃下单。");
            return false;
        }
    }
    char orderRef[trader_api::kOrderRefSize] = {};
    char text[trader_api::kOrderTextSize] = {};
    // The buffer carries the remark to the library and is read again below as the reason when the
    // order is refused.
    std::snprintf(text, sizeof(text), "%s", Utf8ToGbk("手工下单").c_str());
    const int rc = m_engine->Dll().OrderInsert(r.code.c_str(), r.exchange.c_str(), r.price, r.volume, r.buy ? 1 : 0,
                                               r.offset, r.speculation, orderRef, text);
    if (rc != 0) {
        std::string reason = GbkToUtf8(trading::FieldText(text, sizeof(text)));
        // What follows this marker is cut off, both for the log and for the box.
        const size_t cut = reason.find("Server message:");
        if (cut != std::string::npos)
            reason.resize(cut);
        Log("下单失败，" + reason);
        std::string shown = "下单失败，" + reason + "  ";
        // The advice concerns closing, so an open with similar words in its refusal does not get
        // it.
        if (shownKind != kOpen && IsOverCloseText(reason))
            shown += "\r\n\r\n\r\n解决方法：\r\n1. 如持仓数量显示不正确，请在持仓列表中点击鼠标右键，选择“刷新”；\r\n"
                     "2. 对于上海期货交易所合约，今仓请使用“平今”，昨仓请使用“平仓”；\r\n"
                     "3. 登录交易时，电信用户请选择电信站点，网通用户请选择网通站点。";
        MessageBox(0, shown, "下单失败", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return false;
    }
    return true;
}

// Does nothing without an engine, because folder, account and trade date of the log come from it.
// Texts are passed in UTF-8 and written as GBK.
void TOrderEntry::Log(const std::string& utf8) const
{
    if (m_engine)
        trading::AppendTradeLog(trading::AccountTradeLog(m_engine->AccountFolder(), m_engine->Account(),
                                                         m_engine->TradeDate(), 'c'),
                                Utf8ToGbk(utf8));
}

// Resets the entry but keeps the contract. The price box is emptied and set to limit first, so
// that RefreshOrderPrice writes "当前价" if a contract is chosen.
void TOrderEntry::XPButton1002Click()
{
    const CContractInfo* c = CurrentContract();
    XPEdit1001->setText(QString::number(std::clamp(c ? c->defaultVolume : 1, kMinVolume, kMaxVolume)));
    ComboBox1002->setCurrentIndex(0);
    XPEdit1002->clear();
    ComboBox1005->setCurrentIndex(0);
    RefreshOrderPrice();
}

void TOrderEntry::XPButton1026Click() { QueryOpenable(false); }

void TOrderEntry::XPButton39Click() { QueryOpenable(true); }

// The openable volume; the classic layout answers in boxes, the simple one in its status line.
void TOrderEntry::QueryOpenable(bool classic)
{
    const CContractInfo* c = CurrentContract();
    if (!c || !m_engine || !m_engine->Dll().QueryMaxOrderVolume)
        return;
    // Stays 0 for a market order, which skips the price test and is queried with that value.
    double price = 0;
    if (ComboBox1005->currentIndex() == 0) {
        // The query is made for a buy, so "当前价" means the ask. ParsePrice leaves the 0 in place on
        // failure, and the one test below catches a missing quote and unreadable text alike.
        if (PriceText() == kCurrentPrice && m_book)
            price = m_book(m_instrument).ask;
        else
            ParsePrice(PriceText(), price);
        if (!(price > 0.0001)) {
            if (classic) {
                MessageBox(0, "请填入正确的价格。  ", "提示", MB_OK | MB_ICONWARNING);
                XPEdit1002->setFocus();
            } else {
                SetLabel(QStringLiteral("请填入正确的价格。"), "red");
            }
            return;
        }
    }
    // The binding's order: contract, exchange, price, speculation, 1 (the library reads it as buy), 0.
    const int rc = m_engine->Dll().QueryMaxOrderVolume(c->code, c->exchange, price, CheckBox1004->isChecked() ? 0 : 1,
                                                      1, 0);
    if (classic) {
        // The old number goes before the new answer arrives, so it cannot be taken for the current
        // one.
        XPEdit7->clear();
        if (rc != 0)
            MessageBox(0, "查询可开数量失败(" + std::to_string(rc) + ")。  ", "提示", MB_OK | MB_ICONWARNING);
    } else if (rc != 0) {
        SetLabel(QStringLiteral("查询可开数量失败 (%1) ").arg(rc), "red");
    } else {
        // Result 0 means the query was taken; the status line says so until ShowMaxVolume puts the
        // numbers there.
        SetLabel(QStringLiteral("正在查询可开数量..."), "blue");
    }
}

// The classic layout has a box for the openable volume alone, so the other two numbers are not
// shown there.
void TOrderEntry::ShowMaxVolume(int open, int closeToday, int close)
{
    if (!m_simple) {
        XPEdit7->setText(QString::number(open));
        return;
    }
    SetLabel(QStringLiteral("可开: %1  可平今: %2  可平: %3").arg(open).arg(closeToday).arg(close), "blue");
}

// Moves the price by one tick. Nothing happens for a market order or without a positive tick;
// written as a negation, the tick test also stops a NaN.
void TOrderEntry::XPUpDown1003ChangingEx(bool up)
{
    const CContractInfo* c = CurrentContract();
    if (!c || m_instrument.IsNone() || ComboBox1005->currentIndex() == 1 || !(c->priceTick > 0))
        return;
    const double t = c->priceTick;
    const BookPrices book = m_book ? m_book(m_instrument) : BookPrices{};
    double p = 0;
    if (!ParsePrice(PriceText(), p)) {
        // Starting from "当前价", the first click should land on the quote itself: up on the ask,
        // down on the bid, or on the other side if that is 0. The tick taken off or added here is
        // cancelled by the step below.
        const double first = up ? (book.ask > 0 ? book.ask : book.bid) : (book.bid > 0 ? book.bid : book.ask);
        p = first > 0 ? first + (up ? -t : t) : 0;
    }
    // There is nothing to go down from. Upwards, a price of 0 becomes one tick.
    if (!(p > 0.0001) && !up)
        return;
    // Puts the result on the tick grid: 10.1 up with a tick of 0.2 is 10.3, or 51.5 ticks, cut to
    // 51 and 10.2. The small addition keeps 52.9999999 from losing a whole tick.
    p = std::trunc((p + (up ? t : -t)) / t + 0.000001) * t;
    // One tick is the lowest price the buttons reach.
    if (p < t)
        p = t;
    XPEdit1002->setText(QString::fromStdString(FormatPrice(p, book.decimals)));
    XPEdit1002->setFocus();
}

// Brings price box, quote labels and tooltips in line with price type, instrument and book. It can
// be called repeatedly, because a price already in the box is left alone.
void TOrderEntry::RefreshOrderPrice()
{
    const bool market = ComboBox1005->currentIndex() == 1;
    XPEdit1002->setEnabled(!market);
    // The two quote labels belong to the classic layout. Without an instrument they are blank, so
    // no price is left from an earlier contract.
    if (!m_simple) {
        const BookPrices b = m_book && !m_instrument.IsNone() ? m_book(m_instrument) : BookPrices{};
        Label20->setText(m_instrument.IsNone() ? QString() : QString::fromStdString(FormatPrice(b.bid, b.decimals)));
        Label36->setText(m_instrument.IsNone() ? QString() : QString::fromStdString(FormatPrice(b.ask, b.decimals)));
    }
    if (m_instrument.IsNone() || market) {
        XPEdit1002->clear();
        XPButton1032->setToolTip(QString());
        XPButton1033->setToolTip(QString());
        return;
    }
    // An empty box alone is filled; replacing other text here would overwrite what the user is
    // typing.
    if (XPEdit1002->text().isEmpty())
        XPEdit1002->setText(QString::fromUtf8(kCurrentPrice));
    if (m_book) {
        const BookPrices b = m_book(m_instrument);
        // Each button's tip shows the price it would trade against: the ask for a buy, the bid for
        // a sell.
        XPButton1032->setToolTip(QString::fromStdString(FormatPrice(b.ask, b.decimals)));
        XPButton1033->setToolTip(QString::fromStdString(FormatPrice(b.bid, b.decimals)));
    }
}

void TOrderEntry::ComboBox1002Change()
{
    static const char* const colours[3] = {"#FFFFFF", "#DFECFC", "#ECE9D8"};
    // An editable or emptied box can report row -1, and the index goes into a three-entry table.
    const int row = std::clamp(ComboBox1002->currentIndex(), 0, 2);
    setStyleSheet(QStringLiteral("#Panel1012 { background: %1; }").arg(QString::fromLatin1(colours[row])));
    XPButton1026->setVisible(m_simple && row == 0);
    // Cleared first, because ShowClosableVolume returns at once for the open row and would leave
    // the old text.
    Label1005->clear();
    ShowClosableVolume();
}

void TOrderEntry::ComboBox1005Change() { RefreshOrderPrice(); }

void TOrderEntry::ShowClosableVolume()
{
    if (ComboBox1002->currentIndex() == 0)
        return;
    const CContractInfo* c = CurrentContract();
    if (!c || !m_engine) {
        Label1005->clear();
        return;
    }
    // The close-today row restricts the sum to today's lots only if the exchange needs such
    // orders. Elsewhere the order is sent as a plain close, so lots of both dates count.
    const bool todayOnly = ComboBox1002->currentIndex() == kCloseToday && m_engine->IsCloseTodayContract(c->exchange);
    const char hedge = CheckBox1004->isChecked() ? '3' : '1';
    int buyClose = 0, sellClose = 0;
    for (const InvestorPosition_Lite& p : m_engine->Positions()) {
        // Positions of another contract, or with the other hedge flag, cannot be closed by this
        // order and are left out.
        if (GbkCompareNoCase(trading::FieldText(p.code), trading::FieldText(c->code)) != 0 || p.hedge != hedge)
            continue;
        if (todayOnly && p.positionDate != 2)
            continue;
        // A short is closed by buying and a long by selling. With 2 short and 5 long lots
        // available, the line reads 可买平: 2, 可卖平: 5.
        if (p.direction == '3')
            buyClose += trading::AvailableVolume(p);
        else if (p.direction == '2')
            sellClose += trading::AvailableVolume(p);
    }
    SetLabel(todayOnly ? QStringLiteral("可买平今: %1  可卖平今: %2").arg(buyClose).arg(sellClose)
                       : QStringLiteral("可买平: %1  可卖平: %2").arg(buyClose).arg(sellClose),
             "blue");
}

// Asks before one-click ordering is switched on; switching it off needs no answer. byUser false
// skips both the question and the saving and just updates the warning line.
void TOrderEntry::CheckBox1001Click(bool byUser)
{
    if (byUser && CheckBox1001->isChecked() &&
        MessageBox(0,
                   "如果启用“一键下单”，则按下“买入”按钮或“卖出”按钮时，委托将直接发出，不再需要确认。  \r\n\r\n"
                   "警告: 如果发生误操作，所有责任由您本人承担。是否启用“一键下单”？",
                   "警告", MB_YESNO | MB_ICONWARNING) != IDYES) {
        // Declined: the tick is taken back and the return comes before the setting is written, so
        // the stored value stays as it was.
        CheckBox1001->setChecked(false);
        return;
    }
    if (byUser && m_engine && !m_engine->AccountFolder().empty())
        WritePrivateProfileString("Config", "ExpressOrder", CheckBox1001->isChecked() ? "1" : "0",
                                  m_engine->AccountFolder() + "Consign.ini");
    if (CheckBox1001->isChecked())
        SetLabel(QStringLiteral("警告: 按下买入或卖出将直接下单"), "red");
    else
        Label1005->clear();
}

// Two decimals for a null contract, the same default as in BookPrices.
int tradepanel::DecimalsOf(const CContractInfo* contract)
{
    return contract ? report::FactsOf(KeyOf(contract->stock)).decimals : 2;
}
