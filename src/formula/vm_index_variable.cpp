#include "formula/vm_index_variable.h"

#include <cstring>

#include "core/mem_alloc.h"
#include "formula/vm_index_expression.h"

namespace {

constexpr uint32_t kStorageStep = 2048;

}  // namespace

CVmIndexVariable::~CVmIndexVariable()
{
    Clear();
}

void CVmIndexVariable::Clear()
{
    flags = 0;
    style = kStyleLine;
    colour = 0;
    thickness = 1;
    std::memset(name, 0, sizeof(name));
    delete expression;
    expression = nullptr;
    MemFree(values);
    values = nullptr;
    storageCount = 0;
    // The rest of the list, iteratively.
    CVmIndexVariable* rest = next;
    next = nullptr;
    while (rest) {
        CVmIndexVariable* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

void CVmIndexVariable::SetName(const char* text, int32_t length)
{
    std::memset(name, 0, sizeof(name));
    if (length < 0)
        length = 0;
    if (length > 15)
        length = 15;
    std::memcpy(name, text, static_cast<size_t>(length));
}

void CVmIndexVariable::SetPointAt(uint32_t bar, double value)
{
    if (IsNumericStyle() && bar < storageCount)
        static_cast<double*>(values)[bar] = value;
}

uint32_t CVmIndexVariable::StorageRecordSize() const
{
    switch (style) {
    case kStyleKStick:
    case kStyleBarStick:
        return sizeof(BarRecord);
    case kStyleTowerStick:
        return sizeof(TowerRecord);
    case kStylePointFigure:
        return 16;
    default:
        return sizeof(double);
    }
}

bool CVmIndexVariable::EnsureStorage(uint32_t barCount)
{
    if (values && storageCount >= barCount)
        return true;
    const uint64_t capacity = barCount == 0 ? kStorageStep
                                            : (uint64_t(barCount) + kStorageStep - 1) / kStorageStep * kStorageStep;
    const uint32_t size = StorageRecordSize();
    void* block = core::MemAllocArray(static_cast<int64_t>(capacity), size);
    if (!block)
        return false;
    if (values && storageCount)
        std::memcpy(block, values, size_t(storageCount) * size);
    MemFree(values);
    values = block;
    storageCount = static_cast<uint32_t>(capacity);
    return true;
}

void CVmIndexVariable::BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength)
{
    for (CVmIndexVariable* v = this; v; v = v->next) {
        if (v->expression)
            v->expression->BindCrossReferences(window, periodCode, periodLength);
    }
}

bool CVmIndexVariable::ReferencesSecurity(const FormulaInstrumentKey& key) const
{
    for (const CVmIndexVariable* v = this; v; v = v->next) {
        if (v->expression && v->expression->ReferencesSecurity(key))
            return true;
    }
    return false;
}
