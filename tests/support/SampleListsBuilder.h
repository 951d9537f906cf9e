#pragma once
// Fills a Measurement's sample lists and the method values the result table
// reads (channel configuration, elements, standards' units, channel
// colours), for the tests of the result table, the report, the exports and
// the upload.  The lists are emptied when it is made and when it goes.
//
//   SampleListsBuilder lists(method, measurement);
//   lists.Channels(3, 2, 3);                  // A+B, A = As, B = Se
//   lists.Standard("1", "S1", {10, 20, 0});   // IF of A, B, C
//   lists.Standard("2", "S2").Excluded();     // left out of the fit
//   lists.Unknown("3", "0123456789").Measured({1, 2, 0}, {0.5f, 0.1f, 0});
#include <initializer_list>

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

  SampleListsBuilder(Method& method, Measurement& measurement)
      : measurement_(&measurement),
        channelParams_(&method.ChannelParams),
        stockParams_(&method.StockParams),
        systemParams_(&method.SystemParams),
        lists_{&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList},
        flags_(&measurement.StdDeleteList) {
    Clear();
  }
  ~SampleListsBuilder() { Clear(); }
  SampleListsBuilder(const SampleListsBuilder&) = delete;
  SampleListsBuilder& operator=(const SampleListsBuilder&) = delete;

  // Empties the four lists and the fit flags.
  void Clear() {
    measurement_->ClearSampleLists();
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

  Measurement* measurement_;
  CHANNEL_PARAMS* channelParams_;
  STOCK_PARAMS* stockParams_;
  SYSTEM_PARAMS* systemParams_;
  TSampleList* lists_[4];
  TSampleDeleteList* flags_;
};
