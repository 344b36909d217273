#pragma once

// The information-link dialog. Not built yet: it is never open (InfoLinkDialog() is null).
class TInfoLinkDlg {
public:
    void FillList();
    void ApplyColours();
    void OnStockData();
};
TInfoLinkDlg* InfoLinkDialog();
