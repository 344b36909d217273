#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>

#include "shell/smart_kb_match.h"
#include "views/view_attr.h"

class QLineEdit;
class QPainter;
class TMsgDrawGrid;

// The smart keyboard ("智能键盘"): an edit field and the list of matching commands, indicators,
// pages and instruments. It performs nothing itself: after the modal loop the main window reads
// Accepted, ChosenRowKind, ResultKind, ChosenIndex and the view record.
class TSmartKB : public QDialog {
    Q_OBJECT

public:
    enum ResultKind : int16_t { None = 0, InstrumentOrIndicator = 1, PageResult = 2, CommandResult = 3 };

    // source outlives the form; settingsFile is SETTING.INI ([PYLEVEL2]).
    TSmartKB(const ISmartKbSource& source, const std::string& settingsFile, QWidget* owner = nullptr);
    ~TSmartKB() override;

    QLineEdit* Edit1;
    TMsgDrawGrid* DrawGrid1;

    bool accepted = false;
    int16_t resultKind = None;
    int16_t chosenRowKind = 0;
    int32_t chosenIndex = 0;
    VIEW_ATTR_12 viewAttr;

    // The local calendar year for the contract-year completion (tests set it).
    void SetCurrentYear(int year) { m_year = year; }
    const SmartKbMatcher& Matcher() const { return *m_matcher; }
    // Places the form at the owner's lower-right corner, clears the edit and types text into it.
    void Prepare(const QRect& ownerFrame, const QString& firstText);

    void Edit1Change();
    void Edit1KeyDown(int key);
    void DrawGrid1DrawCell(int col, int row, const QRect& rect, QPainter& painter);
    void DrawGrid1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeSelectedRow();

    const ISmartKbSource& m_source;
    std::unique_ptr<SmartKbMatcher> m_matcher;
    int m_year;
    bool m_blankRow = false;
};
