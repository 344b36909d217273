#include "shell/set_hotkey_dlg.h"

#include <cstring>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include "core/hot_keys.h"
#include "core/util_data.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace {

const char kHelpText[] =
    "快捷键可以使用以下键名：CTRL、ALT、SHIFT、ENTER、TAB、BACKSPACE、INSERT、DELETE、HOME、END、PAGEUP、"
    "PAGEDOWN、UP、LEFT、DOWN、RIGHT、SPACE、F1 至 F12，字母、数字以及字符 ` - = \\ [ ] ; ' , . / * +。\n\n"
    "CTRL、ALT、SHIFT 和 ENTER 须用“+”与其他键连接。\n\n"
    "例如：CTRL+A、81+ENTER、0";

// "系统默认快捷键": every default key with its command, in the table's order, from the table the
// program itself uses (so the list never promises a key that does something else).
QString DefaultKeysText()
{
    HOTKEY table[kHotKeyCount] = {};
    core::FillDefaultHotKeys(table);
    HOTKEY byOrder[kHotKeyCount] = {};
    for (const HOTKEY& key : table)
        if (key.orderKey < kHotKeyCount)
            byOrder[key.orderKey] = key;
    QString text = QStringLiteral("系统默认快捷键\n\nESC             返回\n");
    for (const HOTKEY& key : byOrder) {
        const std::string keyText = FormatHotKey(key);
        if (keyText.empty())
            continue;
        text += QString::fromLatin1(keyText.c_str()).leftJustified(16, QLatin1Char(' '));
        text += GbkToQString(std::string_view(key.name, strnlen(key.name, sizeof key.name)));
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace

TSetHotkeyDlg::TSetHotkeyDlg(TUtilData& settings, QWidget* owner) : QDialog(owner), m_settings(settings)
{
    setWindowTitle(QStringLiteral("设置快捷键"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(466, 422);

    XPTabControl1 = new QTabBar(this);
    XPTabControl1->addTab(QStringLiteral("快捷键"));
    XPTabControl1->addTab(QStringLiteral("帮助"));
    XPTabControl1->setGeometry(8, 8, 450, 24);
    XPStringGrid1 = new QTableWidget(kHotKeyCount, 2, this);
    XPStringGrid1->setGeometry(8, 34, 450, 340);
    XPStringGrid1->horizontalHeader()->hide();
    XPStringGrid1->verticalHeader()->hide();
    XPStringGrid1->verticalHeader()->setDefaultSectionSize(18);
    XPStringGrid1->setColumnWidth(0, 100);
    XPStringGrid1->setColumnWidth(1, 280);
    XPMemo1 = new QPlainTextEdit(QString::fromUtf8(kHelpText), this);
    XPMemo1->setGeometry(8, 34, 450, 340);
    XPMemo1->setReadOnly(true);
    XPMemo1->hide();
    XPButton1 = new QPushButton(QStringLiteral("确定"), this);
    XPButton1->setGeometry(290, 386, 80, 26);
    XPButton1->setDefault(true);
    XPButton2 = new QPushButton(QStringLiteral("取消"), this);
    XPButton2->setGeometry(378, 386, 80, 26);

    for (int n = 1; n <= kHotKeyCount; ++n) {
        const HOTKEY* hk = m_settings.GetHotKey(n);
        const int row = RowOf(n);
        auto* name = new QTableWidgetItem(GbkToQString(std::string_view(hk->name, ::strnlen(hk->name, sizeof(hk->name)))));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        XPStringGrid1->setItem(row, 0, name);
        XPStringGrid1->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(FormatHotKey(*hk))));
    }

    connect(XPTabControl1, &QTabBar::currentChanged, this, [this] { XPTabControl1Change(); });
    connect(XPButton1, &QPushButton::clicked, this, [this] {
        if (XPButton1Click())
            accept();
    });
    connect(XPButton2, &QPushButton::clicked, this, &QDialog::reject);
}

int TSetHotkeyDlg::RowOf(int number) const
{
    const HOTKEY* hk = m_settings.GetHotKey(number);
    return hk && hk->orderKey < kHotKeyCount ? hk->orderKey : number - 1;
}

void TSetHotkeyDlg::XPTabControl1Change()
{
    const bool help = XPTabControl1->currentIndex() == 1;
    XPStringGrid1->setVisible(!help);
    XPMemo1->setVisible(help);
}

bool TSetHotkeyDlg::XPButton1Click()
{
    HOTKEY edited[kHotKeyCount];
    std::memcpy(edited, m_settings.HotKeys(), sizeof(edited));
    for (int n = 1; n <= kHotKeyCount; ++n) {
        HOTKEY& hk = edited[n - 1];
        QTableWidgetItem* cell = XPStringGrid1->item(RowOf(n), 1);
        const std::string typed = cell ? cell->text().left(255).toStdString() : std::string();
        ParseHotKeyText(typed, hk);
        const std::string formatted = FormatHotKey(hk);
        if (GbkCompareNoCase(formatted, typed) == 0)
            continue;
        const QString question = QStringLiteral("“%1”的快捷键“%2”格式不正确。点击“是”将其设置为“%3”，点击“否”手工修改。")
                                     .arg(GbkToQString(std::string_view(hk.name, ::strnlen(hk.name, sizeof(hk.name)))), QString::fromStdString(typed),
                                          QString::fromStdString(formatted));
        if (MessageBox(0, question.toStdString(), "错误", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            XPStringGrid1->setCurrentCell(RowOf(n), 1);
            return false;
        }
        cell->setText(QString::fromStdString(formatted));
    }
    std::memcpy(m_settings.HotKeys(), edited, sizeof(edited));
    m_settings.SaveHotKeys();
    return true;
}

Thotkeydlg::Thotkeydlg(QWidget* owner) : QDialog(owner, Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("快捷键说明"));
    setFixedSize(402, 336);
    XPMemo1 = new QPlainTextEdit(DefaultKeysText(), this);
    XPMemo1->setGeometry(8, 8, 386, 280);
    XPMemo1->setReadOnly(true);
    XPMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    XPMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    XPMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    XPButton1 = new QPushButton(QStringLiteral("自定义快捷键"), this);
    XPButton1->setGeometry(8, 300, 110, 26);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(314, 300, 80, 26);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(XPButton1, &QPushButton::clicked, this, [this] { emit defineHotKeys(); });
}
