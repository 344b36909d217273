/*
 * Edits the five thresholds and the sound path of one alarm. FormCreate loads m_alarm into the
 * fields, and Button1Click reads them back into a local copy that replaces m_alarm only when
 * everything is accepted, so Cancel or a refused OK leaves Alarm() unchanged. The five conditions
 * are handled through parallel arrays in the constructor, FormCreate and Button1Click, and their
 * order has to be the same in all three. Sound paths are Unicode in the edit field and GBK in the
 * alarm record.
 */
#include "alarms/ui/modify_alert.h"

#include <cstdlib>
#include <cstring>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "alarms/alarm_player.h"
#include "alarms/alarm_sound.h"
#include "alarms/ui/instrument_text.h"
#include "market/cache_records.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr int kMaxNumberText = 31;
constexpr int kMaxPathText = 511;
// Counted in GBK bytes, unlike the two limits above, which count characters. It must not exceed
// the size of AlarmData::sound, into which Button1Click copies up to this many bytes.
constexpr int kMaxSoundPath = 259;

// The test button's face: a "play" triangle of 1-pixel black lines (ends exclusive).
QIcon PlayIcon()
{
    QPixmap face(22, 22);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setPen(Qt::black);
    p.drawPoint(6, 6);
    p.drawPoint(6, 16);
    // drawLine includes its end point, hence the - 1. The rows at y = 7 to 10 end at x = 8, 10, 12
    // and 14, the middle row at 15, and the lower loop mirrors them.
    for (int i = 0; i < 4; ++i)
        p.drawLine(6, 7 + i, 9 + 2 * i - 1, 7 + i);
    p.drawLine(6, 11, 15, 11);
    for (int i = 0; i < 4; ++i)
        p.drawLine(6, 12 + i, 15 - 2 * i - 1, 12 + i);
    return QIcon(face);
}

// The path is GBK as in the alarm record, but SystemPath is given UTF-8, so it is converted first.
bool GbkFileExists(const std::string& gbkPath) { return FileExists(SystemPath(GbkToUtf8(gbkPath))); }

}  // namespace

TModifyAlert::TModifyAlert(QWidget* owner, const AlarmData& alarm, TAlarmPlayer* player)
    : QDialog(owner), m_alarm(alarm), m_player(player)
{
    setWindowTitle(QStringLiteral("修改预警条件"));
    setFixedSize(345, 259);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    Label5 = new QLabel(this);
    QFont big = f;
    big.setPixelSize(20);
    Label5->setFont(big);
    Label5->setGeometry(16, 10, 313, 26);

    const char* captions[] = {"价格上限", "价格下限", "现手上限", "成交量上限", "持仓（金额）上限"};
    // Pointers to the members, so that the loop can create each widget and store it in its named
    // field. Index i means the same condition in all four arrays.
    QCheckBox** boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5};
    QLineEdit** edits[] = {&Edit_Up, &Edit_Low, &Edit_CurVol, &Edit_Vol, &Edit_Amount};
    const char* editNames[] = {"Edit_Up", "Edit_Low", "Edit_CurVol", "Edit_Vol", "Edit_Amount"};
    for (int i = 0; i < 5; ++i) {
        QCheckBox* box = *boxes[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        box->setGeometry(16, 46 + 26 * i, 130, 20);
        QLineEdit* edit = *edits[i] = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        edit->setGeometry(150, 45 + 26 * i, 179, 21);
        edit->setMaxLength(kMaxNumberText);
        // An edit field opens only with its check box, through CheckBoxClick or, for a threshold
        // already set, FormCreate.
        edit->setEnabled(false);
        // box and edit are captured by value because they are locals of this pass. The clicked
        // signal is not emitted by setChecked, so FormCreate does not trigger this handler.
        connect(box, &QCheckBox::clicked, this, [this, box, edit] { CheckBoxClick(box, edit); });
    }
    Label1 = new QLabel(QStringLiteral("预警声音（如不填则播放默认提示音）:"), this);
    Label1->setGeometry(16, 180, 313, 16);
    XPEdit1 = new QLineEdit(this);
    XPEdit1->setObjectName(QStringLiteral("XPEdit1"));
    XPEdit1->setGeometry(16, 199, 222, 22);
    XPEdit1->setMaxLength(kMaxPathText);
    XPButton1 = new QPushButton(QStringLiteral("浏览..."), this);
    XPButton1->setGeometry(242, 199, 60, 22);
    XPButton2 = new QPushButton(this);
    XPButton2->setGeometry(307, 199, 22, 22);
    XPButton2->setIcon(PlayIcon());
    XPButton2->setIconSize(QSize(22, 22));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(172, 229, 75, 24);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(254, 229, 75, 24);

    connect(Button1, &QPushButton::clicked, this, &TModifyAlert::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(XPButton1, &QPushButton::clicked, this, &TModifyAlert::XPButton1Click);
    connect(XPButton2, &QPushButton::clicked, this, &TModifyAlert::XPButton2Click);
    FormCreate();
}

void TModifyAlert::FormCreate()
{
    const int decimals = alarms::InstrumentDecimals(m_alarm.stock);
    const float values[] = {m_alarm.priceUpper, m_alarm.priceLower, m_alarm.lastVolumeUpper, m_alarm.volumeUpper,
                            m_alarm.amountUpper};
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    QLineEdit* edits[] = {Edit_Up, Edit_Low, Edit_CurVol, Edit_Vol, Edit_Amount};
    for (int i = 0; i < 5; ++i) {
        // An unset threshold keeps the state from the constructor: box unchecked, field empty and
        // disabled.
        if (!alarms::IsSet(values[i]))
            continue;
        // The first two values are prices and use the instrument's decimals: with two decimals
        // 12.5 loads as 12.50, while a volume of 1000 loads as 1000.
        edits[i]->setText(alarms::ThresholdText(values[i], i < 2 ? decimals : 0));
        edits[i]->setEnabled(true);
        boxes[i]->setChecked(true);
    }
    XPEdit1->setText(GbkToQString(market::FieldText(m_alarm.sound, sizeof m_alarm.sound)));
}

void TModifyAlert::CheckBoxClick(QCheckBox* box, QLineEdit* edit)
{
    // The text has to go when the box is unchecked, because Button1Click looks only at the texts
    // and would otherwise still take the condition.
    if (!box->isChecked())
        edit->clear();
    edit->setEnabled(box->isChecked());
}

void TModifyAlert::Button1Click()
{
    // Work goes on in a copy, so the early returns below leave m_alarm as it was.
    AlarmData a = m_alarm;
    float* values[] = {&a.priceUpper, &a.priceLower, &a.lastVolumeUpper, &a.volumeUpper, &a.amountUpper};
    const QLineEdit* edits[] = {Edit_Up, Edit_Low, Edit_CurVol, Edit_Vol, Edit_Amount};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        *values[i] = alarms::Unset();
        const std::string text = edits[i]->text().trimmed().left(kMaxNumberText).toStdString();
        // An empty field leaves its threshold unset even when its box is checked, and does not
        // count as a condition.
        if (text.empty())
            continue;
        *values[i] = float(std::strtod(text.c_str(), nullptr));  // no number: 0
        any = true;
    }
    // Clears the whole field first, so no bytes of a longer earlier path remain behind a shorter
    // new one.
    std::memset(a.sound, 0, sizeof a.sound);
    if (!any) {
        MessageBox(0, "必须设定至少一项报警条件。  ", "错误", MB_ICONERROR | MB_TOPMOST);
        return;
    }
    const std::string path = GbkCut(QStringToGbk(XPEdit1->text()), kMaxSoundPath);
    if (!path.empty()) {
        std::memcpy(a.sound, path.data(), path.size());
        if (!GbkFileExists(path)) {
            const std::string text = "指定的报警声音“" + XPEdit1->text().toStdString() + "”不存在或路径太深，是否重新指定？  ";
            // Yes returns to the open dialog with the input kept. No goes on to save the alarm
            // with an empty sound field.
            if (MessageBox(0, text, "提示", MB_ICONWARNING | MB_YESNO | MB_TOPMOST) == IDYES)
                return;
            std::memset(a.sound, 0, sizeof a.sound);
        }
    }
    // Stored before accept, so that Alarm() already holds the result when exec returns to the
    // caller.
    m_alarm = a;
    accept();
}

void TModifyAlert::XPButton1Click()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("选择预警声音"), XPEdit1->text().isEmpty()
                                                            ? QStringLiteral("./") : XPEdit1->text(),
                                                        QStringLiteral("声音波形文件(*.wav) (*.wav)"));
    // The file dialog returns an empty string on cancel; the path entered before is then kept.
    if (!chosen.isEmpty())
        XPEdit1->setText(chosen);
}

void TModifyAlert::XPButton2Click()
{
    const std::string path = QStringToGbk(XPEdit1->text().left(kMaxPathText));
    // A path that was entered but does not exist is reported instead of being replaced by the
    // default sound.
    if (!path.empty() && !GbkFileExists(path)) {
        MessageBox(0, "指定的报警声音不存在。  ", "提示", MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    if (!m_player)
        return;
    // With no path the test tries Alarm.wav in the current folder and falls back to a beep when
    // that is missing.
    const std::string file = SystemPath(path.empty() ? ".\\Alarm.wav" : GbkToUtf8(path));
    if (FileExists(file))
        m_player->PlayFile(file);
    else
        m_player->Beep(alarms::kBeepHertz, alarms::kBeepMs);
}
