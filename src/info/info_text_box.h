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

    // Decodes the text once; the first part shows at once, the rest is appended in pieces from the
    // event loop (a long text never holds the GUI thread, and scrolling never reads the file again).
    void SetGbkText(std::string_view textGbk);
    // The text as the box holds it: decoded, line ends as '\n'.
    static QString Decode(std::string_view textGbk);
    // Appends what is still waiting (before a cursor is placed in it).
    void FinishLoading();
    bool IsLoading() const { return m_loaded < m_full.size(); }
    // The whole decoded text, loaded or not.
    const QString& FullText() const { return m_full; }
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
    void AppendPiece();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_full;
    qsizetype m_loaded = 0;
    unsigned m_generation = 0;
};
