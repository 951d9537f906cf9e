#pragma once
// Builds the program-wide sample lists and the method values the result
// table reads (channel configuration, elements, standards' units, channel
// colours), for the tests of the result table, the report, the exports and
// the upload.
//
// The constructor creates whatever list does not exist and remembers the
// method records it may change; the destructor empties and deletes the lists
// it created and restores the records.  Built over a Method and a
// Measurement it works on theirs instead (and creates no list).
//
//   SampleListsBuilder lists;                 // or lists(method, measurement)
//   lists.Channels(3, 2, 3);                  // A+B, A = As, B = Se
//   lists.Standard("1", "S1", {10, 20, 0});   // IF of A, B, C
//   lists.Standard("2", "S2").Excluded();     // left out of the fit
//   lists.Unknown("3", "0123456789").Measured({1, 2, 0}, {0.5f, 0.1f, 0});
#include <initializer_list>
#include <vector>

#include "core/Globals.h"
#include "core/Measurement.h"
#include "core/Method.h"

class SampleListsBuilder {
 public:
  // A record just added; its setters return itself.
  class Record {
   public:
    Record(TSampleList* list, int index, TSampleDeleteList* flags = nullptr)
        : list_(list), index_(index), flags_(flags) {}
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
      if (flags_ && flags_->GetItems(index_)) flags_->GetItems(index_)->Value = excluded ? 1 : 0;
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
    TSampleDeleteList* flags_;  // the fit flags, for a standard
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
    lists_[0] = StdBlankList;
    lists_[1] = StdList;
    lists_[2] = UnkBlankList;
    lists_[3] = UnkList;
    flags_ = StdDeleteList;
    Clear();
  }
  SampleListsBuilder(Method& method, Measurement& measurement)
      : measurement_(&measurement),
        channelParams_(&method.ChannelParams),
        stockParams_(&method.StockParams),
        systemParams_(&method.SystemParams),
        lists_{&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList},
        flags_(&measurement.StdDeleteList),
        channels_(method.ChannelParams),
        stock_(method.StockParams),
        system_(method.SystemParams) {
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
    *channelParams_ = channels_;
    *stockParams_ = stock_;
    *systemParams_ = system_;
  }
  SampleListsBuilder(const SampleListsBuilder&) = delete;
  SampleListsBuilder& operator=(const SampleListsBuilder&) = delete;

  // Empties the four lists and the fit flags.
  void Clear() {
    if (measurement_)
      measurement_->ClearSampleLists();
    else
      ClearSampleLists();
    flags_->Clear();
  }

  // Channel configuration (0..6, 255) and the element index of A, B, C
  // (11 = no element).
  SampleListsBuilder& Channels(int config, int elementA, int elementB = 11, int elementC = 11) {
    channelParams_->ChannelConfig = static_cast<uint16_t>(config);
    channelParams_->Element[0] = static_cast<uint16_t>(elementA);
    channelParams_->Element[1] = static_cast<uint16_t>(elementB);
    channelParams_->Element[2] = static_cast<uint16_t>(elementC);
    return *this;
  }
  // The standards' concentration-unit index of A, B, C.
  SampleListsBuilder& StdUnits(int a, int b, int c) {
    stockParams_->Unit[0] = a;
    stockParams_->Unit[1] = b;
    stockParams_->Unit[2] = c;
    return *this;
  }
  // Channel colours, 0x00BBGGRR.
  SampleListsBuilder& Colors(int32_t a, int32_t b, int32_t c) {
    systemParams_->Color[0] = a;
    systemParams_->Color[1] = b;
    systemParams_->Color[2] = c;
    return *this;
  }

  Record CarrierBlank(const QString& no, const QString& name) { return Add(lists_[0], no, name); }
  // A standard in the fit (flag 0); Excluded() leaves it out.
  Record Standard(const QString& no, const QString& name) {
    Record r = Add(lists_[1], no, name, flags_);
    flags_->Add(SAMPLE_DOFIT(0));
    return r;
  }
  Record SampleBlank(const QString& no, const QString& name) { return Add(lists_[2], no, name); }
  Record Unknown(const QString& no, const QString& name) { return Add(lists_[3], no, name); }

 private:
  Record Add(TSampleList* list, const QString& no, const QString& name, TSampleDeleteList* flags = nullptr) {
    SAMPLE_PARAMS record;
    record.SetNo(no);
    record.SetName(name);
    const int index = list->Add(record);
    return Record(list, index, flags);
  }

  // Built over the objects: theirs; otherwise null and the program-wide ones.
  Measurement* measurement_ = nullptr;
  CHANNEL_PARAMS* channelParams_ = &ChannelParams;
  STOCK_PARAMS* stockParams_ = &StockParams;
  SYSTEM_PARAMS* systemParams_ = &SystemParams;
  TSampleList* lists_[4] = {};
  TSampleDeleteList* flags_ = nullptr;
  CHANNEL_PARAMS channels_;
  STOCK_PARAMS stock_;
  SYSTEM_PARAMS system_;
  std::vector<TSampleList**> created_;
  bool createdFlags_ = false;
};
