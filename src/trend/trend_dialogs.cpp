/*
 * Holds the two dialog callbacks in function-local statics, built on first use; until SetDialogs
 * has run both are empty, and calling an empty std::function throws.
 */
#include "trend/trend_dialogs.h"

namespace trend {
namespace {
PropertyEditor& EditorSlot()
{
    static PropertyEditor editor;
    return editor;
}
DatePicker& PickerSlot()
{
    static DatePicker picker;
    return picker;
}
}  // namespace

void SetDialogs(PropertyEditor editor, DatePicker picker)
{
    EditorSlot() = std::move(editor);
    PickerSlot() = std::move(picker);
}

const PropertyEditor& Editor() { return EditorSlot(); }
const DatePicker& Picker() { return PickerSlot(); }

}  // namespace trend
