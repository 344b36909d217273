#pragma once

#include <vector>

#include <QDialog>

#include "market/ui/server_entry.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// One entry of the server list ("新增服务器" / "修改服务器"): name, address, port and network type.
class TForm_AddSrv : public QDialog {
    Q_OBJECT

public:
    // hideNetwork: .\server.ini [Server] NOJH is non-zero (no port or network type).
    TForm_AddSrv(bool editing, bool hideNetwork, QWidget* owner = nullptr);

    QLineEdit* Edit_Co;
    QLineEdit* Edit_IP;
    QLineEdit* Edit1;
    QRadioButton* RadioButton1;  // "电信"
    QRadioButton* RadioButton2;  // "网通"
    QPushButton* Button1;
    QPushButton* Button2;

    void Fill(const TServerEntry& entry);
    TServerEntry Entry() const;
    // False (the dialog stays open) with an empty name or address or a port outside 1-65535.
    bool Button1Click();

    // The list operations of the connect dialog's buttons. Each returns the index to select.
    // Add and Edit run the dialog modally; Delete asks first.
    static int AddServer(std::vector<TServerEntry>& list, int selected, bool hideNetwork, QWidget* owner);
    static int EditServer(std::vector<TServerEntry>& list, int selected, bool hideNetwork, QWidget* owner);
    static int DeleteServer(std::vector<TServerEntry>& list, int selected);
    // The list changes without the dialog (tests, and the dialog's own OK).
    static int InsertServer(std::vector<TServerEntry>& list, int selected, const TServerEntry& entry);
    static int RemoveServer(std::vector<TServerEntry>& list, int selected);

private:
    bool m_hideNetwork;
};
