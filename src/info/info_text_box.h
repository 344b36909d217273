#pragma once

#include <string>
#include <string_view>

#include <QPlainTextEdit>

// The read-only text box of the information views: GBK text in, web addresses in the text open on a
// left click (through OpenInfoLink), Esc and Enter reported to the owner, the theme's colours and font.
class TInfoTextBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TInfoTextBox(QWidget* parent);

    void SetGbkText(std::string_view textGbk);
    // The theme's background, text colour, font and size + step - 1.
    void ApplyTheme(int fontStep);
    // The web address (http:// or https://) under character column of a line; empty when none.
    static QString LinkAt(const QString& line, int column);
    // Every line, GBK, cut to maxBytes, for saving.
    std::string LinesGbk(size_t maxBytes) const;

signals:
    void escapePressed();
    void enterPressed();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
