/*
 * Empties the four sample lists and tells whether they hold results. Both jobs walk the lists in
 * the same order, and destruction runs the same clearing as a direct call.
 */
#include "core/Measurement.h"

Measurement::Measurement() = default;

Measurement::~Measurement() { ClearSampleLists(); }

void Measurement::ClearSampleLists() {
  for (TSampleList* list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
    for (int i = 0; i < list->Count(); ++i) {
      SAMPLE_PARAMS* record = list->GetItems(i);
      // Must come before list->Clear(), which destroys the record through which DataList is
      // reached.
      if (record && record->DataList) record->DataList->Clear();
    }
    list->Clear();
  }
}

bool Measurement::HoldsResults() const {
  for (const TSampleList* list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
    for (int i = 0; i < list->Count(); ++i) {
      const SAMPLE_PARAMS* s = list->GetItems(i);
      // Either sign is enough: a row marked Measured counts without captures, and captures count
      // without the mark.
      if (s && (s->Measured || (s->DataList && s->DataList->Count() > 0))) return true;
    }
  }
  return false;
}
