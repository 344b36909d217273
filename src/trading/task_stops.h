#pragma once

#include <optional>
#include <string>
#include <string_view>

// scriptorder.ini of the account folder, section [Order]: the stops an opening order asks for on the
// position it opens, under the order's reference: "stop-loss,trailing step,take-profit" ("%.2f").
// Written when the order is accepted, read on its fill.
namespace trading {

struct TaskStops {
    double stopLoss = 0;
    double trailing = 0;
    double takeProfit = 0;
};

// Nothing is written unless the stop-loss or the take-profit is set; false when the write failed.
bool WriteTaskStops(const std::string& accountFolder, std::string_view orderRef, const TaskStops& stops);
// The entry of the reference: three finite numbers with the stop-loss or the take-profit set (unset
// prices read as 0, the trailing step only with a stop-loss); none otherwise.
std::optional<TaskStops> ReadTaskStops(const std::string& accountFolder, std::string_view orderRef);

}  // namespace trading
