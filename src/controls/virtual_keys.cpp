/*
 * Translates key codes between Qt and Windows in both directions and turns Qt modifier flags into
 * shift-state bits. Letters and digits pass through by value and function keys by offset; the rest
 * use one table, where the first match wins.
 */
#include "controls/virtual_keys.h"

namespace controls {

namespace {

struct KeyPair {
    int qt;
    uint32_t vk;
};

// Order matters for the way back: Return and Enter share VK_RETURN, and Return stands first, so
// VK_RETURN becomes Key_Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

uint32_t VirtualKeyFromQt(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return uint32_t(qtKey);
    // Both ranges are consecutive: F5 is four past F1, giving 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + uint32_t(qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys) {
        if (k.qt == qtKey)
            return k.vk;
    }
    return 0;
}

int QtKeyFromVirtualKey(uint32_t vk)
{
    // Takes key codes, not text: a lower-case 'p' is 0x70 and would come back as F1.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return int(vk);
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + int(vk - VK_F1);
    for (const KeyPair& k : kKeys) {
        if (k.vk == vk)
            return k.qt;
    }
    return Qt::Key_unknown;
}

uint32_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    uint32_t s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= kShiftStateShift;
    if (modifiers & Qt::AltModifier)
        s |= kShiftStateAlt;
    if (modifiers & Qt::ControlModifier)
        s |= kShiftStateCtrl;
    return s;
}

}  // namespace controls
