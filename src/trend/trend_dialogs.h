#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace trend {

// What the intraday chart's properties dialog edits: the info window, the option bits 1, 4, 8,
// 512 and 1024 of the view and the info panel's items in their order.
struct ViewProperties {
    static constexpr int kItemBytes = 26;
    bool hasInfoWindow = false;  // the chart shows an info window that "显示信息窗口" toggles
    bool infoVisible = false;
    bool infoLeft = false;
    uint32_t property = 0;
    uint8_t items[kItemBytes] = {};  // item codes in order, ended by the first 0
    bool stockNames = false;         // market kinds 1 and 6: items 11 and 12 read 金额 and 量比
    bool itemsLocked = false;        // an index class of such a market: the item list is not edited
};

// The dialogs come from the main window (the options dialog and the date picker live there):
// each answers false when the user cancels.
using PropertyEditor = std::function<bool(QWidget* owner, ViewProperties& properties)>;
using DatePicker = std::function<bool(QWidget* owner, uint32_t& packedDate)>;
void SetDialogs(PropertyEditor editor, DatePicker picker);
const PropertyEditor& Editor();
const DatePicker& Picker();

}  // namespace trend
