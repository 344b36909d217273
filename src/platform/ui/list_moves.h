#pragma once

class QListWidget;

// Moves the selected items of a list one line up (delta -1) or down (+1): a selected item whose
// neighbour in that direction is not selected swaps with it, so a selected block moves as one and
// stops at the end of the list. Item data and check marks move with the items.
void MoveSelectedListItems(QListWidget* list, int delta);
