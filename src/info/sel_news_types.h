#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "info/news_type_tree.h"

class QListWidget;

// The news-type selector: the chosen types and the types still available (those with a name in the
// news-type file); a double click or the two buttons move a type across.
class TSelNewsTypes final : public QDialog {
    Q_OBJECT

public:
    TSelNewsTypes(QWidget* owner, const std::string& iniFile);

    // From the chosen list to the available one ("删除 ->") and back ("添加 <-").
    void RemoveSelected();
    void AddSelected();

    bool Changed() const { return m_changed; }
    const std::vector<uint8_t>& Chosen() const { return m_chosen; }
    const std::vector<uint8_t>& Available() const { return m_available; }
    // The filter of the chosen types.
    info::NewsTypeFilter ChosenFilter() const;
    QListWidget* ChosenList() const { return m_chosenList; }
    QListWidget* AvailableList() const { return m_availableList; }

private:
    void Move(QListWidget* from, std::vector<uint8_t>& fromTypes, QListWidget* to, std::vector<uint8_t>& toTypes);

    QListWidget* m_chosenList = nullptr;
    QListWidget* m_availableList = nullptr;
    std::vector<uint8_t> m_chosen;
    std::vector<uint8_t> m_available;
    bool m_changed = false;
};
