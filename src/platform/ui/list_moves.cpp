#include "platform/ui/list_moves.h"

#include <QListWidget>

void MoveSelectedListItems(QListWidget* list, int delta)
{
    const int count = list->count();
    auto moveItem = [list](int from, int to) {
        QListWidgetItem* item = list->takeItem(from);
        list->insertItem(to, item);
        item->setSelected(true);
    };
    if (delta < 0) {
        for (int i = 1; i < count; ++i) {
            if (list->item(i)->isSelected() && !list->item(i - 1)->isSelected())
                moveItem(i, i - 1);
        }
    } else {
        for (int i = count - 2; i >= 0; --i) {
            if (list->item(i)->isSelected() && !list->item(i + 1)->isSelected())
                moveItem(i, i + 1);
        }
    }
}
