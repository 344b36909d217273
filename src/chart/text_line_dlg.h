#pragma once

#include <QDialog>

#include "platform/win_types.h"

class QLineEdit;
class TLine;

// "请输入文字": the text and font of a text line being placed. OK with an empty text ends as Cancel
// (the line is dropped); otherwise the text (GBK, at most 255 bytes), font and measured extent go to
// the line.
class TTextLineDlg final : public QDialog {
    Q_OBJECT

public:
    // background: the chart's background colour (COLOR01): the text starts black on a light one,
    // white on a dark one.
    TTextLineDlg(TLine& line, COLORREF background, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }

    // "确定".
    void Button1Click();
    // "字体(&F)".
    void Button3Click();

private:
    TLine& m_line;
    QLineEdit* m_edit = nullptr;
};
