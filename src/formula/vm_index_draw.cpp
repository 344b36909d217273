/*
 * Manages the memory of drawing statements and passes questions about instruments on to their
 * expressions. EnsureStorage prepares the per-bar arrays, growing them in steps of 2048 bars and
 * keeping earlier results. Binding and security lookups start at the statement they are called on
 * and continue to the end of its list.
 */
#include "formula/vm_index_draw.h"

#include <cstring>

#include "core/mem_alloc.h"
#include "formula/vm_index_expression.h"

namespace formula {

namespace {

PictureDeleter g_pictureDeleter = nullptr;

}  // namespace

void SetPictureDeleter(PictureDeleter deleter)
{
    g_pictureDeleter = deleter;
}

}  // namespace formula

namespace {

constexpr uint32_t kStorageStep = 2048;

// Rounds up to a multiple of 2048: 2048 stays 2048, 2049 becomes 4096, and 0 still gives 2048. The
// sum is done in 64 bits so that it cannot wrap.
uint64_t RoundedCapacity(uint32_t barCount)
{
    if (barCount == 0)
        return kStorageStep;
    return (uint64_t(barCount) + kStorageStep - 1) / kStorageStep * kStorageStep;
}

}  // namespace

CVmIndexDraw::~CVmIndexDraw()
{
    delete condition;
    for (CVmIndexExpression*& arg : arguments) {
        delete arg;
        arg = nullptr;
    }
    MemFree(conditionBits);
    for (double*& array : values) {
        MemFree(array);
        array = nullptr;
    }
    // The picture is a handle from the painter, so only the installed deleter can release it; zero
    // means none was loaded.
    if (picture && formula::g_pictureDeleter)
        formula::g_pictureDeleter(picture);
    CVmIndexDraw* rest = next;
    next = nullptr;
    while (rest) {
        CVmIndexDraw* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

// Says how many leading entries of values the kind uses; EnsureStorage allocates exactly these.
int CVmIndexDraw::ValueArrayCount() const
{
    switch (kind) {
    case kDrawText:
    case kDrawIcon:
    case kDrawBmp:
    case kPartLine:
    case kPolyLine:
        return 1;
    case kFillRgn:
        return 2;
    case kDrawNumber:
        return 3;
    case kStickLine:
    case kDrawKLine:
        return 4;
    default:
        return 0;
    }
}

bool CVmIndexDraw::EnsureStorage(uint32_t barCount)
{
    if (!HasStorage())
        return true;
    const uint64_t capacity = RoundedCapacity(barCount);
    if (HasCondition() && (!conditionBits || bitCount < barCount)) {
        auto* bits = static_cast<uint8_t*>(MemAlloc(static_cast<int32_t>((capacity + 7) / 8)));
        if (!bits)
            return false;
        // bitCount is a multiple of 2048 once bits exist, so this copies whole bytes.
        if (conditionBits)
            std::memcpy(bits, conditionBits, (bitCount + 7) / 8);
        MemFree(conditionBits);
        conditionBits = bits;
        bitCount = static_cast<uint32_t>(capacity);
    }
    const int k = ValueArrayCount();
    // The second test matters for barCount 0, where no count is too small but the arrays must
    // still come into being.
    if (valueCount < barCount || (k > 0 && !values[0])) {
        // All arrays grow together; each keeps what it held.
        for (int j = 0; j < k; ++j) {
            if (values[j] && valueCount >= barCount)
                continue;
            auto* array = static_cast<double*>(core::MemAllocArray(static_cast<int64_t>(capacity), sizeof(double)));
            // Arrays already replaced are larger than valueCount says, which is harmless: the old
            // count still holds for all of them, and a later call can start over.
            if (!array)
                return false;
            if (values[j])
                std::memcpy(array, values[j], size_t(valueCount) * sizeof(double));
            MemFree(values[j]);
            values[j] = array;
        }
        // Raised only after every array has grown, because it describes them all.
        valueCount = static_cast<uint32_t>(capacity);
    }
    return true;
}

void CVmIndexDraw::BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength)
{
    for (CVmIndexDraw* d = this; d; d = d->next) {
        if (d->condition)
            d->condition->BindCrossReferences(window, periodCode, periodLength);
        for (CVmIndexExpression* arg : d->arguments) {
            if (arg)
                arg->BindCrossReferences(window, periodCode, periodLength);
        }
    }
}

bool CVmIndexDraw::ReferencesSecurity(const FormulaInstrumentKey& key) const
{
    for (const CVmIndexDraw* d = this; d; d = d->next) {
        if (d->condition && d->condition->ReferencesSecurity(key))
            return true;
        for (const CVmIndexExpression* arg : d->arguments) {
            if (arg && arg->ReferencesSecurity(key))
                return true;
        }
    }
    return false;
}
