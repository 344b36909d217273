#pragma once

#include "trend/trend_dialogs.h"

class TQuoteOptionDlg;

namespace shell {

// Gives the intraday charts their dialogs: the options dialog trimmed to a chart's properties and
// the date picker of the history recall. Once, with the chart views.
void InstallTrendViewDialogs();

// The options dialog shows the chart's properties (the page list, the quote-window page and the
// K-line group hidden), and reads them back after OK. Separate for the tests.
void ShowTrendProperties(TQuoteOptionDlg& dialog, const trend::ViewProperties& properties);
void ReadTrendProperties(const TQuoteOptionDlg& dialog, trend::ViewProperties& properties);

}  // namespace shell
