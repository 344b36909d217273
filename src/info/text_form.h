#pragma once

#include <memory>
#include <string>
#include <vector>

#include "info/info_index.h"
#include "views/child_view.h"

class QLineEdit;
class QWidget;
class TInfoTextBox;

// The F10 text view (view kind 8196): a strip of section tabs over the text of the chosen section,
// read from the instrument's index and text files; what is missing is requested and reloaded when
// the reply arrives. Page Up / Page Down step the instrument; the search box finds a text through
// the sections.
class TTextForm final : public TChildView {
    Q_OBJECT

public:
    static constexpr int kMaxSections = 16;
    static constexpr uint8_t kF10Kind = 1;

    TTextForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TTextForm() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void AfterCreate() override;
    void ApplyColors() override;
    void Print() override;

    // Reads the index (or requests it) and shows the current section.
    void Reload();
    // Reloads the F10 text the pane shows (reply 21): requests it again when it is still missing.
    void LoadSection(bool requestIfMissing = true);
    // Shows section k when it has a title.
    bool SelectSection(int k);
    // Finds the next hit of the text from the cursor on, through the following sections; false when
    // there is none.
    bool FindNext(const QString& needle);
    void ShowInstrument(STKPTR stock);

    const std::vector<info::InfoIndexRecord>& Sections() const { return m_sections; }
    int CurrentSection() const { return m_section; }
    int FontStep() const { return m_fontStep; }
    TInfoTextBox* TextBox() const { return m_text; }
    // Tab columns for a width: min((width - 210) / 75, 8), never below 0.
    static int ColumnsFor(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool RequestSectionTable();
    void ReadSectionTable();
    void RequestSectionText();
    void StepInstrument(bool forward);
    STKPTR Neighbour(bool forward) const;
    QString SectionText(int k) const;
    void SaveText();
    int TopHeight() const;

    TInfoTextBox* m_text = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<info::InfoIndexRecord> m_sections;
    int m_section = 0;
    int m_fontStep = 0;
};
