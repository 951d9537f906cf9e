#pragma once
// Builds the program-wide sample lists and the method values the result
// table reads (channel configuration, elements, standards' units, channel
// colours), for the tests of the result table, the report, the exports and
// the upload.
//
// The constructor creates whatever list does not exist and remembers the
// method records it may change; the destructor empties and deletes the lists
// it created and restores the records.
//
//   SampleListsBuilder lists;
//   lists.Channels(3, 2, 3);                  // A+B, A = As, B = Se
//   lists.Standard("1", "S1", {10, 20, 0});   // IF of A, B, C
//   lists.Standard("2", "S2").Excluded();     // left out of the fit
//   lists.Unknown("3", "0123456789").Measured({1, 2, 0}, {0.5f, 0.1f, 0});
#include <initializer_list>
#include <vector>

#include "core/Globals.h"

class SampleListsBuilder {
 public:
  // A record just added; its setters return itself.
  class Record {
   public:
    Record(TSampleList* list, int index) : list_(list), index_(index) {}
    SAMPLE_PARAMS& Get() const { return *list_->GetItems(index_); }
    SAMPLE_PARAMS* operator->() const { return &Get(); }
    // IF of channels A, B, C.
    Record& If(std::initializer_list<float> values) { return Set(Get().IF, values); }
    Record& Conc(std::initializer_list<float> values) { return Set(Get().Conc, values); }
    Record& Sd(std::initializer_list<float> values) { return Set(Get().SD, values); }
    Record& Rsd(std::initializer_list<float> values) { return Set(Get().RSD, values); }
    // Measured (flag 1) with IF and curve concentration of A, B, C.
    Record& Measured(std::initializer_list<float> ifs, std::initializer_list<float> concs) {
      Get().Measured = 1;
      return If(ifs).Conc(concs);
    }
    // Result unit of A, B, C.
    Record& Units(std::initializer_list<int> units) {
      int c = 0;
      for (int u : units) Get().Unit[c++] = static_cast<uint16_t>(u);
      return *this;
    }
    // Sample kind (0 liquid, 1 solid).
    Record& Kind(int kind) { Get().Type = static_cast<uint16_t>(kind); return *this; }
    Record& Dilution(int dilution, float amount, float volume) {
      Get().DiluteMultiple = static_cast<uint16_t>(dilution);
      Get().Amount = amount;
      Get().Volume = volume;
      return *this;
    }
    // Analysis-element slots 0, 1, 2 (element indexes as the barcode window
    // writes them).
    Record& Slots(std::initializer_list<float> elements) { return Set(Get().Element, elements); }
    // Standards only: the fit flag.
    Record& Excluded(bool excluded = true) {
      if (list_ == StdList && StdDeleteList && StdDeleteList->GetItems(index_))
        StdDeleteList->GetItems(index_)->Value = excluded ? 1 : 0;
      return *this;
    }

   private:
    Record& Set(float* target, std::initializer_list<float> values) {
      int c = 0;
      for (float v : values) if (c < 3) target[c++] = v;
      return *this;
    }
    TSampleList* list_;
    int index_;
  };

  SampleListsBuilder()
      : channels_(ChannelParams), stock_(StockParams), system_(SystemParams) {
    for (TSampleList** list : {&StdBlankList, &StdList, &UnkBlankList, &UnkList}) {
      if (*list) continue;
      *list = new TSampleList;
      created_.push_back(list);
    }
    if (!StdDeleteList) {
      StdDeleteList = new TSampleDeleteList;
      createdFlags_ = true;
    }
    Clear();
  }
  ~SampleListsBuilder() {
    Clear();
    for (TSampleList** list : created_) {
      delete *list;
      *list = nullptr;
    }
    if (createdFlags_) {
      delete StdDeleteList;
      StdDeleteList = nullptr;
    }
    ChannelParams = channels_;
    StockParams = stock_;
    SystemParams = system_;
  }
  SampleListsBuilder(const SampleListsBuilder&) = delete;
  SampleListsBuilder& operator=(const SampleListsBuilder&) = delete;

  // Empties the four lists and the fit flags.
  void Clear() {
    ClearSampleLists();
    StdDeleteList->Clear();
  }

  // Channel configuration (0..6, 255) and the element index of A, B, C
  // (11 = no element).
  SampleListsBuilder& Channels(int config, int elementA, int elementB = 11, int elementC = 11) {
    ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    ChannelParams.Element[0] = static_cast<uint16_t>(elementA);
    ChannelParams.Element[1] = static_cast<uint16_t>(elementB);
    ChannelParams.Element[2] = static_cast<uint16_t>(elementC);
    return *this;
  }
  // The standards' concentration-unit index of A, B, C.
  SampleListsBuilder& StdUnits(int a, int b, int c) {
    StockParams.Unit[0] = a;
    StockParams.Unit[1] = b;
    StockParams.Unit[2] = c;
    return *this;
  }
  // Channel colours, 0x00BBGGRR.
  SampleListsBuilder& Colors(int32_t a, int32_t b, int32_t c) {
    SystemParams.Color[0] = a;
    SystemParams.Color[1] = b;
    SystemParams.Color[2] = c;
    return *this;
  }

  Record CarrierBlank(const QString& no, const QString& name) { return Add(StdBlankList, no, name); }
  // A standard in the fit (flag 0); Excluded() leaves it out.
  Record Standard(const QString& no, const QString& name) {
    Record r = Add(StdList, no, name);
    StdDeleteList->Add(SAMPLE_DOFIT(0));
    return r;
  }
  Record SampleBlank(const QString& no, const QString& name) { return Add(UnkBlankList, no, name); }
  Record Unknown(const QString& no, const QString& name) { return Add(UnkList, no, name); }

 private:
  Record Add(TSampleList* list, const QString& no, const QString& name) {
    SAMPLE_PARAMS record;
    record.SetNo(no);
    record.SetName(name);
    const int index = list->Add(record);
    return Record(list, index);
  }

  CHANNEL_PARAMS channels_;
  STOCK_PARAMS stock_;
  SYSTEM_PARAMS system_;
  std::vector<TSampleList**> created_;
  bool createdFlags_ = false;
};
