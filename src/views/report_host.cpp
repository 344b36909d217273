/*
 * Holds the installed host pointer, which is not owned here, and falls back to a static default
 * host while it is null.
 */
#include "views/report_host.h"

bool IReportHost::HasMarketRight(int, int) const { return true; }

bool IReportHost::RequestSort(int, int, int, const STKMS*, int, int, int) { return false; }

namespace report {

namespace {
IReportHost g_defaultHost;
IReportHost* g_host = nullptr;
}  // namespace

IReportHost* ReportHost() { return g_host ? g_host : &g_defaultHost; }

void SetReportHost(IReportHost* host) { g_host = host; }

}  // namespace report
