/*
 * Owns the parts of a compiled expression: the item block, the call nodes and the cross
 * references. Items can point at call nodes, so Clear drops the sequence together with the nodes.
 * Binding and security lookups recurse through the arguments of each call, which are expressions
 * themselves.
 */
#include "formula/vm_index_expression.h"

#include <cstring>

#include "core/mem_alloc.h"
#include "formula/vm_index_function.h"
#include "formula/vm_index_refother.h"

CVmIndexExpression::~CVmIndexExpression()
{
    Clear();
    MemFree(items);
}

CVmIndexFunctionParam::~CVmIndexFunctionParam() = default;

// Null for a negative n as well as for one past the end, since n must come down to exactly 0.
CVmIndexExpressionFunction* CVmIndexExpression::FunctionAt(int32_t n) const
{
    CVmIndexExpressionFunction* node = functions;
    for (; node && n > 0; --n)
        node = node->next;
    return n == 0 ? node : nullptr;
}

CVmIndexRefother* CVmIndexExpression::CrossReferenceAt(int32_t n) const
{
    CVmIndexRefother* reference = references;
    for (; reference && n > 0; --n)
        reference = reference->next;
    return n == 0 ? reference : nullptr;
}

// Appending keeps text order, which is the numbering FunctionAt uses. The node's own next is left
// as it is, so it should be null for a single node.
void CVmIndexExpression::AddFunction(CVmIndexExpressionFunction* node)
{
    CVmIndexExpressionFunction** tail = &functions;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

void CVmIndexExpression::AddCrossReference(CVmIndexRefother* reference)
{
    CVmIndexRefother** tail = &references;
    while (*tail)
        tail = &(*tail)->next;
    *tail = reference;
}

void CVmIndexExpression::Clear()
{
    // With count at 0, no item left in the kept block is read as part of the sequence, though its
    // target may point at a freed node.
    count = 0;
    plainOperands = false;
    columnOperands = false;
    wholeColumns = false;
    while (functions) {
        CVmIndexExpressionFunction* node = functions;
        functions = node->next;
        delete node;
    }
    delete references;  // releases the subscriptions, then the rest of the list
    references = nullptr;
}

// Room for 10 items allocates 20, with the work half starting at slot 10. Growing moves the block,
// so pointers into items do not survive it.
bool CVmIndexExpression::Reserve(uint32_t wanted)
{
    if (wanted == 0)
        wanted = 1;
    if (Capacity() >= wanted)
        return true;
    const uint32_t half = wanted;
    void* block = core::MemAllocArray(int64_t(half) * 2, sizeof(PostfixItem));
    if (!block)
        return false;
    // Only the sequence is carried over; whatever stood in the work half is lost.
    if (items && count)
        std::memcpy(block, items, count * sizeof(PostfixItem));
    MemFree(items);
    items = static_cast<PostfixItem*>(block);
    workStart = half;
    return true;
}

uint32_t CVmIndexExpression::Capacity() const
{
    return items ? workStart : 0;
}

void CVmIndexExpression::BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength)
{
    if (references)
        references->Bind(window, periodCode, periodLength);
    for (CVmIndexExpressionFunction* node = functions; node; node = node->next) {
        for (CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next)
            arg->BindCrossReferences(window, periodCode, periodLength);
    }
}

bool CVmIndexExpression::ReferencesSecurity(const FormulaInstrumentKey& key) const
{
    for (const CVmIndexRefother* reference = references; reference; reference = reference->next) {
        // A reference whose agent is -1 never matches; otherwise both market and index must be
        // equal.
        if (reference->agent != -1 && reference->instrument.market == key.market
            && reference->instrument.index == key.index)
            return true;
    }
    // Instruments named inside call arguments count too, at whatever depth the calls are nested.
    for (const CVmIndexExpressionFunction* node = functions; node; node = node->next) {
        for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next) {
            if (arg->ReferencesSecurity(key))
                return true;
        }
    }
    return false;
}
