#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "info/info_index.h"
#include "market/stkptr.h"

class QListWidget;
class TInfoTextBox;

// "信息地雷": the information items of one instrument and kind (the F10 store's index and text
// files), newest first, and the text of one item. Created on first use, hidden on close.
class TInfoLinkDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr size_t kMaxItems = 128;

    TInfoLinkDlg(QWidget* owner, uint8_t kind, STKPTR stock, int item);

    // Another instrument or kind: refills the list when they differ; selects the item-th record counted
    // from the oldest and shows the list.
    void ShowFor(uint8_t kind, int item, STKPTR stock);
    void FillList();
    void ApplyColours();
    // A text reply arrived: the shown text of this instrument and kind is shown again.
    void OnStockData(uint8_t kind, STKPTR stock);
    // A text reply whose instrument is not known: the shown text is read again.
    void ReshowText();
    // Shows the text of list row (0 the newest); requests it when missing and userAction is set.
    bool ShowItem(int row, bool userAction);
    void ShowList();

    const std::vector<info::InfoIndexRecord>& Records() const { return m_records; }
    QListWidget* List() const { return m_list; }
    TInfoTextBox* TextBox() const { return m_text; }
    bool TextShown() const;

private:
    uint8_t m_kind = 0;
    STKPTR m_stock;
    std::vector<info::InfoIndexRecord> m_records;  // oldest first
    int m_shownRow = -1;
    QListWidget* m_list = nullptr;
    TInfoTextBox* m_text = nullptr;
};

// The dialog once made, else null.
TInfoLinkDlg* InfoLinkDialog();
// Makes it on first use, then ShowFor.
TInfoLinkDlg* OpenInfoLinkDialog(QWidget* owner, uint8_t kind, STKPTR stock, int item);
