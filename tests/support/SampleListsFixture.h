#pragma once
// The program-wide sample lists for a test, created empty and freed again.
#include "core/Globals.h"

struct SampleListsFixture {
  SampleListsFixture() {
    StdBlankList = new TSampleList();
    StdList = new TSampleList();
    UnkBlankList = new TSampleList();
    UnkList = new TSampleList();
    StdDeleteList = new TSampleDeleteList();
    ConcList = new TConcList();
  }
  ~SampleListsFixture() {
    for (TSampleList** list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
      delete *list;
      *list = nullptr;
    }
    delete StdDeleteList;
    StdDeleteList = nullptr;
    delete ConcList;
    ConcList = nullptr;
  }
  // Appends a row numbered `key` to `list`; returns the stored record.
  static SAMPLE_PARAMS* Add(TSampleList* list, int key, bool measured = true) {
    SAMPLE_PARAMS s;
    s.SeqNo = key;
    s.Measured = measured ? 1 : 0;
    return list->GetItems(list->Add(s));
  }
};
