#pragma once

#include <cstdint>

#include <Qt>

// Windows virtual-key codes, the key numbers that the grid's raw key events and the views'
// key handlers use.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F12 = 0x7B;

// Shift-state bits of the key handlers (ssShift, ssAlt, ssCtrl).
constexpr uint32_t kShiftStateShift = 0x1;
constexpr uint32_t kShiftStateAlt = 0x2;
constexpr uint32_t kShiftStateCtrl = 0x4;

namespace controls {

// The virtual-key code of a Qt key; letters and digits map to their upper-case ASCII code, other
// unknown keys to 0.
uint32_t VirtualKeyFromQt(int qtKey);
// The Qt key of a virtual-key code (Qt::Key_unknown when there is none).
int QtKeyFromVirtualKey(uint32_t vk);
uint32_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace controls
