#include "shell/smart_kb.h"

#include <cstring>

#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "controls/msg_draw_grid.h"
#include "market/stkptr.h"
#include "platform/gbk.h"
#include "platform/text.h"

namespace {

constexpr int kClientWidth = 151;
constexpr int kClientHeight = 167;
constexpr int kEditHeight = 22;
constexpr int kCodeColumnWidth = 50;
constexpr int kMaxTextBytes = 63;

QString Gbk(std::string_view text) { return GbkToQString(text); }

QString FieldText(const char* field, size_t size) { return Gbk(market::FieldText(field, size)); }

}  // namespace

TSmartKB::TSmartKB(const ISmartKbSource& source, const std::string& settingsFile, QWidget* owner)
    : QDialog(owner, Qt::Tool), m_source(source), m_matcher(std::make_unique<SmartKbMatcher>()),
      m_year(QDate::currentDate().year())
{
    setWindowTitle(QStringLiteral("智能键盘"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(0, 0, kClientWidth, kEditHeight);
    Edit1->setMaxLength(8);
    Edit1->setFrame(false);
    Edit1->setStyleSheet(QStringLiteral("background: white"));
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    DrawGrid1 = new TMsgDrawGrid(this);
    DrawGrid1->setGeometry(0, kEditHeight, kClientWidth, kClientHeight - kEditHeight);
    DrawGrid1->setFrameShape(QFrame::NoFrame);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->SetColCount(2);
    DrawGrid1->SetRowCount(1);
    DrawGrid1->SetFixedRows(0);
    DrawGrid1->SetFixedCols(0);
    DrawGrid1->SetDefaultRowHeight(18);
    DrawGrid1->SetOptions(TMsgDrawGrid::goRowSelect);
    DrawGrid1->SetColor(Qt::white);
    DrawGrid1->SetColWidth(0, kCodeColumnWidth);
    // No border and no scroll bars: the grid's client width is the form's.
    DrawGrid1->SetColWidth(1, kClientWidth - kCodeColumnWidth);
    DrawGrid1->SetFrameInterval(0);
    DrawGrid1->setEnabled(false);
    DrawGrid1->installEventFilter(this);
    DrawGrid1->OnDrawCell = [this](TMsgDrawGrid*, int col, int row, const QRect& rect, QPainter& painter) {
        DrawGrid1DrawCell(col, row, rect, painter);
    };
    DrawGrid1->OnDblClick = [this](TMsgDrawGrid*) { DrawGrid1DblClick(); };

    m_matcher->LoadLevel2Initials(settingsFile);
    Edit1Change();
}

TSmartKB::~TSmartKB() = default;

void TSmartKB::Prepare(const QRect& ownerFrame, const QString& firstText)
{
    move(ownerFrame.left() + ownerFrame.width() - width() - 3, ownerFrame.top() + ownerFrame.height() - height() - 19);
    accepted = false;
    Edit1->clear();
    Edit1->setText(firstText);
    Edit1->setFocus();
}

void TSmartKB::Edit1Change()
{
    const std::string text = GbkCut(QStringToGbk(Edit1->text()), kMaxTextBytes);
    const bool any = m_matcher->BuildMatchList(m_source, text, m_year);
    m_blankRow = !any;
    DrawGrid1->SetRowCount(any ? m_matcher->RowCount() : 1);
    DrawGrid1->setEnabled(any);
    DrawGrid1->SetRow(0);
    DrawGrid1->SetTopRow(0);
    DrawGrid1->InvalidateGrid();
    if (!any && isEnabled() && isVisible())
        Edit1->setFocus();
}

void TSmartKB::TakeSelectedRow()
{
    const int row = DrawGrid1->Row();
    if (m_blankRow || row < 0 || row >= m_matcher->RowCount())
        return;
    const SmartKbRow& r = m_matcher->Row(row);
    chosenRowKind = int16_t(r.kind);
    switch (r.kind) {
    case SmartKbRow::Command:
        resultKind = CommandResult;
        chosenIndex = r.index;
        break;
    case SmartKbRow::Indicator: {
        resultKind = InstrumentOrIndicator;
        const std::string name = GbkCut(m_source.IndicatorName(r.index), sizeof(viewAttr.indicatorNames[0]) - 1);
        std::memset(viewAttr.indicatorNames[0], 0, sizeof(viewAttr.indicatorNames[0]));
        std::memcpy(viewAttr.indicatorNames[0], name.data(), name.size());
        break;
    }
    case SmartKbRow::Page:
        resultKind = PageResult;
        chosenIndex = r.index;
        break;
    default: {
        resultKind = InstrumentOrIndicator;
        const market::NAMETBL& record = m_matcher->Match(r.index);
        viewAttr.SetKey(STKPTR(record.market, int(record.index)));
        break;
    }
    }
    accepted = true;
    accept();
}

void TSmartKB::Edit1KeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_blankRow)
            TakeSelectedRow();
        Edit1->clear();
        break;
    case Qt::Key_Escape:
        accepted = false;
        reject();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (m_blankRow)
            break;
        const int page = std::max(DrawGrid1->VisibleRowCount(), 1);
        int row = DrawGrid1->Row();
        row += key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -page : page;
        row = std::clamp(row, 0, DrawGrid1->RowCount() - 1);
        DrawGrid1->SetRow(row);
        DrawGrid1->InvalidateGrid();
        Edit1->end(false);
        break;
    }
    default: break;
    }
}

void TSmartKB::DrawGrid1DblClick()
{
    if (DrawGrid1->isEnabled())
        Edit1KeyDown(Qt::Key_Return);
}

bool TSmartKB::eventFilter(QObject* watched, QEvent* event)
{
    // Showing the dialog focuses the edit as if by Tab, which would select the first typed
    // character so that the next key replaced it: the edit takes that focus without selecting.
    if (watched == Edit1 && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(Edit1, &plain);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit1) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: Edit1KeyDown(key->key()); return true;
        default: return false;
        }
    }
    if (watched == DrawGrid1) {
        // Keys typed on the list go on to the edit field as text.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            Edit1KeyDown(key->key());
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            Edit1->setFocus();
            Edit1->insert(key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSmartKB::DrawGrid1DrawCell(int col, int row, const QRect& rect, QPainter& painter)
{
    const bool selected = row == DrawGrid1->Row();
    QColor text = Qt::black;
    QString value;
    if (m_blankRow) {
        value = QStringLiteral("    ");
    } else if (row < m_matcher->RowCount()) {
        const SmartKbRow& r = m_matcher->Row(row);
        switch (r.kind) {
        case SmartKbRow::Command: {
            const HOTKEY& hk = m_source.HotKeys()[r.index];
            value = col == 0 ? FieldText(hk.keys, sizeof(hk.keys)) : FieldText(hk.name, sizeof(hk.name));
            if (col == 1)
                text = Qt::red;
            break;
        }
        case SmartKbRow::Instrument: {
            const market::NAMETBL& rec = m_matcher->Match(r.index);
            value = col == 0 ? FieldText(rec.code, sizeof(rec.code)) : FieldText(rec.name, sizeof(rec.name));
            if (col == 1)
                text = Qt::blue;
            break;
        }
        case SmartKbRow::Indicator:
            value = Gbk(col == 0 ? m_source.IndicatorName(r.index) : m_source.IndicatorDescription(r.index));
            if (col == 1)
                text = QColor(0, 128, 0);
            break;
        default:
            if (col == 0)
                value = QStringLiteral(".%1").arg(r.index);
            else if (r.index == 0)
                value = QStringLiteral("默认页面");
            else
                value = QStringLiteral("页面:") + Gbk(m_source.PageTitle(r.index));
            if (col == 1)
                text = QColor(0, 128, 128);
            break;
        }
    }
    if (selected && !m_blankRow) {
        painter.fillRect(rect, QColor(128, 128, 128));
        text = Qt::yellow;
    } else {
        painter.fillRect(rect, Qt::white);
    }
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, value);
}
