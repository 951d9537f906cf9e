#include "core/Measurement.h"

Measurement::Measurement() = default;

Measurement::~Measurement() { ClearSampleLists(); }

void Measurement::ClearSampleLists() {
  for (TSampleList* list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
    for (int i = 0; i < list->Count(); ++i) {
      SAMPLE_PARAMS* record = list->GetItems(i);
      if (record && record->DataList) record->DataList->Clear();
    }
    list->Clear();
  }
}
