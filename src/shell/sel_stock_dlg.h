#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "market/stkptr.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;
class TBlockGroup;
struct TBlock;

// The instrument picker ("选择商品"): a list of blocks (markets first, then the preset and the
// user blocks) and the instruments of the chosen block, with optional option rows (coordinates;
// data item and spread type). The caller reads the chosen key and the radio buttons after OK.
class TSelStockDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxBlocks = 512;
    // The instrument's name (GBK) for a member; empty when the instrument does not exist.
    using NameLookup = std::function<std::string(uint8_t market, uint16_t index)>;

    // mode 1: coordinates row; mode 2: data-item and spread-type rows; otherwise none.
    TSelStockDlg(TBlockGroup& blocks, int marketCount, NameLookup names, int mode, int initialBlockLine,
                 QWidget* owner = nullptr);

    QListWidget* ListBox2;  // blocks
    QListWidget* ListBox1;  // instruments of the block
    QGroupBox* Panel3;      // "坐标:"
    QGroupBox* Panel2;      // "数据项:"
    QGroupBox* Panel1;      // "类型:"
    QRadioButton *RadioButton1, *RadioButton2;
    QRadioButton *RadioButton8, *RadioButton9, *RadioButton10, *RadioButton7;
    QRadioButton *RadioButton3, *RadioButton4, *XPRadioButton1;
    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;

    // The chosen instrument; the "none" key until one is chosen.
    STKPTR ChosenKey() const { return m_chosen; }

    // Refills the lists and selects the given block line (line 0 when out of range).
    void FillLists(int blockLine);
    void ListBox2Click();
    void ListBox1Click();
    void Button1Click();
    // The smart keyboard's instrument while the picker is open: taken as chosen and confirmed.
    void ChooseInstrument(STKPTR key);

private:
    void LayOut(int mode);

    TBlockGroup& m_blocks;
    int m_marketCount;
    NameLookup m_names;
    std::vector<const TBlock*> m_blockTable;
    STKPTR m_chosen;
};
