/*
 * Builds a page of seven tabs, sends the chosen request to the trader library through the engine
 * and shows its progress or failure as a coloured hint. The tab index ties the parts together:
 * XPTabControl2Change uses it to pick the visible fields and their default dates, and
 * XPButton27Click uses the same number to pick the checks and the request, so the order of the
 * tabs and those numbers must change together. Result text is put into the memo separately,
 * through ShowResult. The password tab has its own panel and button.
 */
#include "tradepanel/query_page.h"

#include <cstdio>
#include <cstdlib>

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "tradepanel/saved_login.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"

namespace {

constexpr const char* kDateHint = "日期格式为YYYYMMDD，如20070801。";
constexpr const char* kDayHint = "日期格式为YYYYMMDD，如20070801。不填日期则查询当日。";
constexpr const char* kMonthHint = "月份格式为YYYYMM，如200708。不填月份则查询当月。";

std::string Gbk(const QLineEdit* edit)
{
    // The edits limit characters, but a Chinese character takes two bytes in GBK, so the length is
    // limited again, in bytes, after the conversion.
    std::string text = Utf8ToGbk(edit->text().trimmed().toStdString());
    if (text.size() > 15)
        text.resize(15);
    return text;
}

}  // namespace

TQueryPage::TQueryPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    XPTabControl2 = new QTabBar(this);
    for (const char* t : {"资金状况", "结算单", "持仓明细", "历史成交", "交易统计", "出入金", "修改密码"})
        XPTabControl2->addTab(QString::fromUtf8(t));
    layout->addWidget(XPTabControl2);

    Panel17 = new QWidget(this);
    auto* grid = new QGridLayout(Panel17);
    Label6 = new QLabel(Panel17);
    XPEdit3 = new QLineEdit(Panel17);
    Label16 = new QLabel(Panel17);
    XPEdit11 = new QLineEdit(Panel17);
    XPEdit3->setMaxLength(15);
    XPEdit11->setMaxLength(15);
    XPRadioButton6 = new QRadioButton(QStringLiteral("日结单"), Panel17);
    XPRadioButton7 = new QRadioButton(QStringLiteral("月结单"), Panel17);
    XPButton27 = new QPushButton(QStringLiteral("查询"), Panel17);
    Label22 = new QLabel(Panel17);
    Label22->setWordWrap(true);
    XPMemo3 = new QPlainTextEdit(Panel17);
    XPMemo3->setReadOnly(true);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(XPEdit3, 1, 0);
    grid->addWidget(Label16, 2, 0);
    grid->addWidget(XPEdit11, 3, 0);
    grid->addWidget(XPRadioButton6, 4, 0);
    grid->addWidget(XPRadioButton7, 5, 0);
    grid->addWidget(XPButton27, 6, 0);
    grid->addWidget(Label22, 7, 0);
    grid->setRowStretch(8, 1);
    // The memo spans all nine rows, and the empty stretching row 8 takes the spare height, which
    // keeps the fields together at the top.
    grid->addWidget(XPMemo3, 0, 1, 9, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(Panel17, 1);

    Panel15 = new QWidget(this);
    auto* form = new QFormLayout(Panel15);
    XPComboBox2 = new QComboBox(Panel15);
    XPComboBox2->addItems({QStringLiteral("交易密码"), QStringLiteral("资金密码")});
    // No type is chosen at first, so XPButton25Click refuses until the user picks one.
    XPComboBox2->setCurrentIndex(-1);
    XPEdit8 = new QLineEdit(Panel15);
    XPEdit9 = new QLineEdit(Panel15);
    XPEdit10 = new QLineEdit(Panel15);
    for (QLineEdit* e : {XPEdit8, XPEdit9, XPEdit10}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(40);
    }
    XPButton25 = new QPushButton(QStringLiteral("修改"), Panel15);
    form->addRow(QStringLiteral("密码类型:"), XPComboBox2);
    form->addRow(QStringLiteral("当前密码:"), XPEdit8);
    form->addRow(QStringLiteral("新 密 码:"), XPEdit9);
    form->addRow(QStringLiteral("确认新密码:"), XPEdit10);
    form->addRow(QString(), XPButton25);
    layout->addWidget(Panel15, 1);
    Panel15->hide();

    // Connected only now because adding the first tab already emits currentChanged, and the
    // handler uses widgets created further down. The first tab's state is therefore set by the
    // direct call at the end.
    connect(XPTabControl2, &QTabBar::currentChanged, this, [this](int) { XPTabControl2Change(); });
    connect(XPRadioButton6, &QRadioButton::clicked, this, [this] { XPRadioButton6Click(); });
    connect(XPRadioButton7, &QRadioButton::clicked, this, [this] { XPRadioButton6Click(); });
    connect(XPButton27, &QPushButton::clicked, this, [this] { XPButton27Click(); });
    connect(XPButton25, &QPushButton::clicked, this, [this] { XPButton25Click(); });
    XPTabControl2Change();
}

void TQueryPage::Hint(const std::string& text, bool red)
{
    Label22->setStyleSheet(red ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    Label22->setText(QString::fromStdString(text));
}

void TQueryPage::ShowResult(const std::string& text) { XPMemo3->setPlainText(QString::fromStdString(text)); }

// Counts back from the engine's trade date, or from the computer's date when there is no engine or
// its date does not parse. From 20070801, 6 days back gives 20070726.
std::string TQueryPage::DaysBefore(int days) const
{
    const std::string date = m_engine ? m_engine->TradeDate() : std::string();
    QDate d = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::currentDate();
    return d.addDays(-days).toString(QStringLiteral("yyyyMMdd")).toStdString();
}

void TQueryPage::XPTabControl2Change()
{
    XPMemo3->clear();
    const int tab = XPTabControl2->currentIndex();
    Panel15->setVisible(tab == 6);
    Panel17->setVisible(tab != 6);
    if (tab == 6) {
        XPEdit8->setFocus();
        return;
    }
    // Tab 0 shows only the first date, tab 1 only the second, tab 2 neither and tabs 3 to 5 both;
    // tab 6 has already returned.
    const bool start = tab == 0 || tab >= 3, end = tab == 1 || tab >= 3;
    Label6->setVisible(start);
    XPEdit3->setVisible(start);
    Label16->setVisible(end);
    XPEdit11->setVisible(end);
    XPRadioButton6->setVisible(tab == 1);
    XPRadioButton7->setVisible(tab == 1);
    Label6->setText(QString::fromUtf8(tab == 0 ? "查询日期:" : "起始日期:"));
    Label16->setText(QString::fromUtf8(tab == 1 ? "查询日期:" : "结束日期:"));
    XPEdit3->clear();
    XPEdit11->clear();
    if (tab == 0)
        XPEdit3->setText(QString::fromStdString(DaysBefore(0)));
    if (tab >= 3) {
        XPEdit11->setText(QString::fromStdString(DaysBefore(0)));
        // Both ends count, so the default range covers 7 calendar days on tab 3 and 31 on tabs 4
        // and 5.
        XPEdit3->setText(QString::fromStdString(DaysBefore(tab == 3 ? 6 : 30)));
    }
    // setChecked does not emit clicked, so XPRadioButton6Click does not run; the matching label
    // and hint are set in this method.
    if (tab == 1)
        XPRadioButton6->setChecked(true);
    Hint(tab == 2 ? "" : tab == 1 ? kDayHint : kDateHint, false);
}

void TQueryPage::XPRadioButton6Click()
{
    // A day has eight digits and a month six, so an entry made for one kind does not fit the
    // other.
    XPEdit11->clear();
    const bool daily = XPRadioButton6->isChecked();
    Label16->setText(QString::fromUtf8(daily ? "查询日期:" : "查询月份:"));
    Hint(daily ? kDayHint : kMonthHint, false);
}

void TQueryPage::XPButton27Click()
{
    XPMemo3->clear();
    if (!m_engine || !m_engine->Dll().Loaded())
        return;
    const TTraderDll& dll = m_engine->Dll();
    const int tab = XPTabControl2->currentIndex();
    std::string start = Gbk(XPEdit3), end = Gbk(XPEdit11);
    // Without a market callback the market counts as open, and both of these queries are refused.
    if ((tab == 3 || tab == 4) && (!m_marketOpen || m_marketOpen())) {
        Hint(tab == 3 ? "交易时段内不允许查询历史成交。" : "交易时段内不允许查询交易统计。", true);
        return;
    }
    // Dates written as YYYYMMDD sort correctly as plain numbers. An empty edit reads as 0, so a
    // start date with no end date is refused, while two empty edits pass.
    if (tab >= 3 && tab <= 5 && std::atol(end.c_str()) < std::atol(start.c_str())) {
        Hint("查询失败，起始日期应小于等于结束日期。", true);
        return;
    }
    if (tab == 3) {
        // Dates after the trade date are pulled back to it, in the edit and the local copy
        // together. With trade date 20070801, the range 20070803 to 20070805 becomes 20070801 for
        // both. The order checked above still holds afterwards.
        const std::string trade = m_engine->TradeDate();
        if (std::atol(trade.c_str()) < std::atol(end.c_str()))
            XPEdit11->setText(QString::fromStdString(end = trade));
        if (std::atol(trade.c_str()) < std::atol(start.c_str()))
            XPEdit3->setText(QString::fromStdString(start = trade));
    }
    int rc = 0;
    const char* failure = "";
    const char* progress = "";
    switch (tab) {
    case 0:
        rc = dll.QueryTradingAccount(start.c_str(), 0);
        failure = "查询资金状况失败 (%i) ";
        progress = "正在查询资金状况...";
        break;
    case 1:
        // This tab shows only the second edit, so the day or month is taken from there; 1 asks for
        // a day and 2 for a month.
        rc = dll.QuerySettlementInfo(end.c_str(), XPRadioButton6->isChecked() ? 1 : 2, 0);
        failure = "查询结算单失败 (%i) ";
        progress = "正在查询结算单...";
        break;
    case 2:
        rc = dll.QueryInvestorPositionDetail();
        failure = "查询持仓明细失败 (%i) ";
        progress = "正在查询持仓明细...";
        break;
    case 3:
        // The library's history query takes no dates: the trades of the session are listed.
        rc = dll.QueryTrade();
        failure = "查询历史成交失败 (%i) ";
        progress = "正在查询历史成交...";
        break;
    case 4:
        rc = dll.QueryTradeStatistics(start.c_str(), end.c_str());
        failure = "查询交易统计失败 (%i) ";
        progress = "正在查询交易统计...";
        break;
    case 5:
        rc = dll.QueryMoneyHistory(start.c_str(), end.c_str());
        failure = "查询出入金失败 (%i) ";
        progress = "正在查询出入金...";
        break;
    default: return;
    }
    // Each failure text holds exactly one %i, which is filled with the return code; a new case
    // needs the same form.
    if (rc != 0) {
        char text[96];
        std::snprintf(text, sizeof(text), failure, rc);
        Hint(text, true);
    } else {
        Hint(progress, false);
    }
}

void TQueryPage::XPButton25Click()
{
    const char* refusal = nullptr;
    if (XPComboBox2->currentIndex() < 0)
        refusal = "请选择要修改的密码的类型。  ";
    else if (XPEdit8->text().isEmpty())
        refusal = "请输入当前密码。  ";
    else if (XPEdit9->text().isEmpty())
        refusal = "请输入新密码。  ";
    else if (XPEdit9->text() != XPEdit10->text()) {
        // Only the two new entries are emptied, so the current password need not be typed again.
        XPEdit9->clear();
        XPEdit10->clear();
        refusal = "两次输入的新密码不一致，请重新输入。  ";
    }
    if (refusal) {
        MessageBox(0, refusal, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        XPEdit8->setFocus();
        return;
    }
    char current[64] = {}, fresh[64] = {};
    {
        std::string a = Utf8ToGbk(XPEdit8->text().toStdString()), b = Utf8ToGbk(XPEdit9->text().toStdString());
        std::snprintf(current, sizeof(current), "%s", a.c_str());
        std::snprintf(fresh, sizeof(fresh), "%s", b.c_str());
        WipeSecret(a);
        WipeSecret(b);
    }
    XPEdit8->clear();
    XPEdit9->clear();
    XPEdit10->clear();
    const int kind = XPComboBox2->currentIndex() == 0 ? 0 : 1;
    // With no engine or no ChangePassword entry, the code for not being logged in takes the place
    // of a result and goes through the same failure check below.
    const int rc = m_engine && m_engine->Dll().ChangePassword ? m_engine->Dll().ChangePassword(kind, current, fresh)
                                                              : trader_api::kNotLoggedIn;
    // The call reads both buffers, so they can be wiped only once it has returned.
    WipeSecret(current, sizeof(current));
    WipeSecret(fresh, sizeof(fresh));
    if (rc != 0)
        MessageBox(0, "修改密码失败 (" + std::to_string(rc) + ") 。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    XPEdit8->setFocus();
}
