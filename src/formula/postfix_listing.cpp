/*
 * Turns the postfix items of a compiled expression into one line of text, in stored order. Each
 * item adds its own piece, and a call item lists its arguments by calling the same function on
 * each, so nested calls come out nested. Numbers that lead to no node or name print as a question
 * mark instead of stopping the listing.
 */
#include "formula/postfix_listing.h"

#include <cstdio>

#include "formula/vm_index_expression.h"
#include "formula/vm_index_function.h"
#include "formula/vm_index_refother.h"

namespace formula {

// An expression for (#0 + 1) * 2 reads "#0 1 + 2 *".
std::string PostfixListing(const CVmIndexExpression& expression)
{
    std::string out;
    char buf[64];
    for (uint32_t i = 0; i < expression.count; ++i) {
        const PostfixItem& item = expression.items[i];
        // Put before an item and not after it, so the text has no trailing blank.
        if (!out.empty())
            out += ' ';
        switch (item.kind) {
        case kItemOperator:
            out += item.opcode < kOpcodeCount ? kOpcodeNames[item.opcode] : "?";
            break;
        case kItemConstant:
            // Fifteen digits print 0.1 as "0.1"; values that differ only beyond them look the
            // same, so the text is for reading and not for restoring constants.
            std::snprintf(buf, sizeof(buf), "%.15g", item.value);
            out += buf;
            break;
        case kItemParameter:
            std::snprintf(buf, sizeof(buf), "#%d", item.index);
            out += buf;
            break;
        case kItemVariable:
            std::snprintf(buf, sizeof(buf), "@%d", item.index);
            out += buf;
            break;
        case kItemFunction: {
            const CVmIndexExpressionFunction* node = expression.FunctionAt(item.index);
            out += node ? node->name : "?";
            // A call without arguments prints its bare name, with no parentheses.
            if (node && node->firstArgument) {
                out += '(';
                for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next) {
                    out += PostfixListing(*arg);
                    if (arg->next)
                        out += "; ";
                }
                out += ')';
            }
            break;
        }
        case kItemCrossReference: {
            const CVmIndexRefother* r = expression.CrossReferenceAt(item.index);
            if (!r) {
                out += '?';
                break;
            }
            // Other market numbers add no prefix.
            if (r->market == 0)
                out += "SH";
            else if (r->market == 1)
                out += "SZ";
            out += r->code;
            out += '$';
            break;
        }
        default:
            out += '?';
            break;
        }
    }
    return out;
}

}  // namespace formula
