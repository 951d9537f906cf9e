#pragma once
// Chooses an item of a drop-down list as the user does: the current item
// changes and the list reports the choice.
#include <QComboBox>

inline void Choose(QComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}
