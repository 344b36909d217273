#pragma once

#include <string>

class CVmIndexExpression;

namespace formula {

// A readable listing of a compiled expression, items separated by blanks:
// constants as numbers, operators by their symbol, parameters "#n",
// variables "@n" ("@-1" the variable being computed), calls as
// "NAME(arg; arg)" with each argument's own listing, cross references as
// "CODE$" with the market ("SH600000$", "000001$").
std::string PostfixListing(const CVmIndexExpression& expression);

}  // namespace formula
