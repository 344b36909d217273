#include "formula/vm_index_function.h"

#include <cstring>

#include "formula/builtin_table.h"
#include "formula/vm_index_expression.h"

CVmIndexFunction::~CVmIndexFunction()
{
    Clear();
}

void CVmIndexFunction::SetName(const char* text, int32_t length)
{
    std::memset(name, 0, sizeof(name));
    if (length < 0)
        length = 0;
    if (length > 15)
        length = 15;
    std::memcpy(name, text, static_cast<size_t>(length));
    implementation = FindBuiltinFunction(name, length);
}

void CVmIndexFunction::AddArgument(CVmIndexFunctionParam* argument)
{
    CVmIndexFunctionParam** tail = &firstArgument;
    while (*tail)
        tail = &(*tail)->next;
    *tail = argument;
}

void CVmIndexFunction::Clear()
{
    implementation = nullptr;
    std::memset(name, 0, sizeof(name));
    while (firstArgument) {
        CVmIndexFunctionParam* arg = firstArgument;
        firstArgument = arg->next;
        delete arg;
    }
}

int32_t CVmIndexFunction::ArgumentCount() const
{
    int32_t n = 0;
    for (const CVmIndexFunctionParam* arg = firstArgument; arg; arg = arg->next)
        ++n;
    return n;
}
