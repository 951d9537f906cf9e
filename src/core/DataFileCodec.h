#pragma once
// The body of a measurement data file (".afd", also the emergency file):
// the method section followed by the sample section.
//
//   method   MethodBody (352 bytes, see core/MethodBodyCodec.h), Filter f64
//   samples  carrier blanks, standards, [one exclusion byte per standard],
//            sample blanks, samples
//
// Each list is a u32 count and its entries; an entry is the 465-byte
// SAMPLE_PARAMS record, a u32 trace count and the traces, each a u32 point
// count and that many points of three f32 (channels A, B, C).
//
// Files without a valid version trailer have the older layout: no curve
// types, no reserved value and no exclusion bytes.  The frame around the
// body (magic, checksum, header, trailer) is core/FileFrame.h's.
#include <QByteArray>
#include <functional>

#include "core/MethodBodyCodec.h"
#include "core/SampleRecords.h"

class ByteReader;
class ByteWriter;

// The four sample lists in their stored order.
enum DataFileList { CarrierBlanks = 0, Standards = 1, SampleBlanks = 2, Samples = 3 };
inline constexpr int kDataFileListCount = 4;

// A data file's contents, read into lists of its own.
struct DataFileImage {
  MethodBody Method;
  double Filter = 0.01;
  TSampleList Lists[kDataFileListCount];
  TSampleDeleteList Exclusions;  // one per standard
};

namespace DataFileCodec {

inline constexpr int kMethodSectionSize = MethodBodyCodec::kSize + 8;  // 360

// Gauge of the writer: called with the position and the maximum (the number
// of entries of the four lists).
using Progress = std::function<void(int position, int maximum)>;

// Appends the method and sample sections.  `lists` are the four lists in
// their stored order and `exclusions` the flags of the standards (a missing
// flag is written as 0, "used").  Null lists are written as empty.
void Write(ByteWriter& w, const MethodBody& method, double filter,
           const TSampleList* const lists[kDataFileListCount],
           const TSampleDeleteList* exclusions, const Progress& progress = {});

// The number of bytes Write appends for these lists.
qsizetype WrittenSize(const TSampleList* const lists[kDataFileListCount]);

// Reads a whole body into `out`, whose Method holds the values kept for the
// fields an older file lacks.  `versioned`: the file carries a valid version
// trailer (curve types, reserved value and exclusion bytes present).
// Carrier and sample blanks get their cup fields cleared.  Every count is
// checked against the bytes left before anything is allocated; false on a
// count that cannot fit, a record that fails its checks, or a body cut short.
bool Read(const QByteArray& body, bool versioned, DataFileImage* out);

// One list entry: the record, its trace count and its traces (shared with
// the curve file).
void WriteEntry(ByteWriter& w, const SAMPLE_PARAMS& sample);
// Reads one entry and appends it to `list` with a trace list of its own;
// `clearCup` clears the record's rack, disk and cup.  False when a count
// cannot fit in what is left or the record fails its checks.
bool ReadEntry(ByteReader& r, bool clearCup, TSampleList* list);
// A u32 count of items of at least `itemSize` bytes each; false when that
// many cannot fit in what is left of the reader.
bool ReadCount(ByteReader& r, int itemSize, int* count);
inline constexpr int kEntryMinimum = 465 + 4;

}  // namespace DataFileCodec
