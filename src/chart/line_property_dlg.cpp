/*
 * Edits a copy of a line's colour and of one or two anchors. The constructor copies the values out
 * of the line and fills one group of controls per anchor; the line is not used after that. A
 * confirmed colour goes into colour_ at once, while prices and times reach points only on OK. The
 * caller must therefore check the dialog's result before it takes any field, as colour_ may have
 * changed before a cancel.
 */
#include "chart/line_property_dlg.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QColorDialog>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "chart/lines/tline.h"
#include "core/packed_time.h"

namespace {

// A packed value that is no calendar date, such as one with month 0, shows as 2000-01-01, and OK
// then packs the date shown.
QDate DateOf(uint32_t t)
{
    const QDate d(int(PackedYear(t)), int(PackedMonth(t)), int(PackedDay(t)));
    return d.isValid() ? d : QDate(2000, 1, 1);
}

QTime TimeOf(uint32_t t)
{
    const QTime tm(int(PackedHour(t)), int(PackedMinute(t)));
    return tm.isValid() ? tm : QTime(0, 0);
}

}  // namespace

TLinePropertyDlg::TLinePropertyDlg(const TLine& line, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LinePropertyDlg"));
    setWindowTitle(QStringLiteral("自画线属性"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);
    kind = line.kind;
    colour_ = line.color;
    points[0] = line.anchors[0];
    // Forced to 1 or 2 so that it can index the two-element arrays: a line reporting 0 anchors is
    // edited as 1, one reporting 3 as 2.
    anchorCount = line.anchorCount < 2 ? 1 : 2;
    if (anchorCount == 2)
        points[1] = line.anchors[1];

    for (int a = 0; a < anchorCount; ++a) {
        auto* group = new QGroupBox(a == 0 ? QStringLiteral("端点①坐标") : QStringLiteral("端点②坐标"), this);
        group->setObjectName(QStringLiteral("Panel%1").arg(a + 1));
        // Groups are 84 pixels apart: the second spans 88 to 166, just above buttons at 168.
        group->setGeometry(8, 4 + a * 84, 235, 78);
        auto* timeLabel = new QLabel(QStringLiteral("时间:"), group);
        timeLabel->setGeometry(8, 22, 36, 20);
        m_date[a] = new QDateEdit(DateOf(points[a].time), group);
        m_date[a]->setObjectName(QStringLiteral("DateTimePicker%1").arg(a * 2 + 1));
        m_date[a]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_date[a]->setGeometry(46, 20, 100, 22);
        m_time[a] = new QTimeEdit(TimeOf(points[a].time), group);
        m_time[a]->setObjectName(QStringLiteral("DateTimePicker%1").arg(a * 2 + 2));
        m_time[a]->setDisplayFormat(QStringLiteral("HH:mm"));
        m_time[a]->setGeometry(150, 20, 76, 22);
        auto* priceLabel = new QLabel(QStringLiteral("价格:"), group);
        priceLabel->setGeometry(8, 50, 36, 20);
        char text[64];
        // OK reads the price back from this text even if it was not edited, so seven decimals are
        // all that survive. 64 bytes hold even the largest float in this format.
        std::snprintf(text, sizeof text, "%.7f", double(points[a].price));
        m_price[a] = new QLineEdit(QString::fromLatin1(text), group);
        m_price[a]->setObjectName(QStringLiteral("Edit%1").arg(a + 1));
        m_price[a]->setMaxLength(32);
        m_price[a]->setGeometry(46, 48, 180, 22);
    }
    // With one anchor the second group is left out and the buttons move up.
    const int buttonsTop = anchorCount == 2 ? 176 - 8 : 92;
    auto* colourButton = new QPushButton(QStringLiteral("颜色"), this);
    colourButton->setObjectName(QStringLiteral("XPButton1"));
    colourButton->setGeometry(8, buttonsTop, 75, 25);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("XPButton2"));
    ok->setDefault(true);
    ok->setGeometry(88, buttonsTop, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("XPButton3"));
    cancel->setGeometry(168, buttonsTop, 75, 25);
    setFixedSize(251, anchorCount == 2 ? 200 : 131);  // one anchor: the form 158 high with its caption
    connect(colourButton, &QPushButton::clicked, this, &TLinePropertyDlg::XPButton1Click);
    connect(ok, &QPushButton::clicked, this, &TLinePropertyDlg::XPButton2Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLinePropertyDlg::XPButton1Click()
{
    const QColor initial(GetRValue(colour_), GetGValue(colour_), GetBValue(colour_));
    const QColor c = QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
    // A cancelled colour dialog returns an invalid colour, and colour_ keeps its value.
    if (c.isValid())
        ChooseColour(RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())));
}

// The loop must stay within anchorCount, because the second anchor's editors are null when the
// line has one anchor.
void TLinePropertyDlg::XPButton2Click()
{
    for (int a = 0; a < anchorCount; ++a) {
        // As the text-to-real conversion reads it: a text that is no number is 0.
        const QByteArray text = m_price[a]->text().trimmed().toLatin1();
        double price = 0;
        // from_chars accepts a leading minus but no plus, so a plus is stepped over.
        const char* first = text.constData();
        if (!text.isEmpty() && *first == '+')
            ++first;
        // A numeric prefix is enough: "12abc" gives 12. Parsing does not depend on the locale.
        if (std::from_chars(first, text.constData() + text.size(), price).ec != std::errc())
            price = 0;
        // Written as a negated comparison so that NaN fails it too; it must precede the cast,
        // which is undefined for values beyond a float.
        if (!(std::fabs(price) <= double(std::numeric_limits<float>::max())))
            price = 0;  // not finite, or beyond a float
        points[a].price = float(price);
        const QDate d = m_date[a]->date();
        const QTime t = m_time[a]->time();
        points[a].time = PackDateTime(uint32_t(d.year()), uint32_t(d.month()), uint32_t(d.day()), uint32_t(t.hour()),
                                      uint32_t(t.minute()));
    }
    accept();
}
