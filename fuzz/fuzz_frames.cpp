// Bytes off the instrument line: the frame assembler takes them in pieces of
// any size, and every frame it hands on goes to the parser its source names
// (main-unit reply, accessory reply, read-back or live point).  Only good
// frames come out, never more bytes stay queued than a frame less one, and
// the same bytes fed at once or in pieces give the same frames.
#include <atomic>
#include <vector>

#include "FuzzSupport.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Status.h"
#include "link/FrameAssembler.h"
#include "link/LinkFrame.h"
#include "link/LiveFilter.h"
#include "link/ReplyParser.h"
#include "support/LiveTestAccess.h"

namespace {

// What the receive thread writes into besides the Status.
struct Objects {
  Method method;
  Measurement measurement;
  std::atomic<bool> monitoring{false};
};

void Parse(Objects& objects, Status& status, const LinkFrame& frame) {
  FUZZ_CHECK(frame[0] == 0xFF);
  FUZZ_CHECK(IsAcceptedSource(frame[1]));
  FUZZ_CHECK(IsFrameChecksumValid(frame));
  switch (frame[1]) {
    case kMainUnitAddress:
      ReplyParser::ParseMainUnitReply(objects.method, status, objects.monitoring, frame);
      break;
    case kAccessoryAddress:
      ReplyParser::ParseAccessoryReply(objects.method, status, frame);
      break;
    default:
      if (frame[2] == 0)
        LiveFilter::MakeLivePoint(objects.method, objects.measurement,
                                  LiveTestAccess::Writer(objects.measurement.Live()), frame);
      else
        ReplyParser::ParseReadback(status, frame);
      break;
  }
}

LinkFrame Frame(std::initializer_list<uint8_t> head) {
  LinkFrame f{};
  int i = 0;
  for (uint8_t b : head) f[i++] = b;
  f[11] = FrameChecksum(f.data());
  return f;
}

void WriteSeeds(const QString& folder) {
  const LinkFrame frames[] = {
      Frame({0xFF, 1, 39, 0, 0x12, 0x04, 0xD2, 3, 0, 5}),    // instrument number
      Frame({0xFF, 1, 34, 0, 1, 5, 24, 3, 9}),                // lamp production date
      Frame({0xFF, 1, 41, 0, 0x1F, 0xFF, 0, 55}),             // temperature and humidity
      Frame({0xFF, 40, 50, 34, 0, 1, 2, 3}),                  // accessory
      Frame({0xFF, 170, 48, 0x0B, 0xB8, 0x01, 0x2C}),         // read-back
      Frame({0xFF, 170, 0, 0x0C, 0xE4, 0x0C, 0xE4, 0x0C, 0xE4}),  // live point
  };
  QByteArray stream;
  for (const LinkFrame& f : frames) stream.append(reinterpret_cast<const char*>(f.data()), 12);
  fuzz::WriteSeed(folder, "replies.bin", stream);
  // Garbage, a cut frame and a wrong checksum between good frames.
  QByteArray damaged = QByteArray::fromHex("00fe01ff02") + stream.mid(0, 7) + stream.mid(12, 11) +
                       QByteArray(1, '\x01') + stream.mid(60);
  fuzz::WriteSeed(folder, "damaged.bin", damaged);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the pieces the rest arrives in.
  const size_t step = 1 + data[0] % 16;
  ++data;
  --size;

  Status status;
  Objects objects;
  FrameAssembler pieces;
  std::vector<LinkFrame> taken;
  for (size_t at = 0; at < size; at += step) {
    pieces.Feed(data + at, std::min(step, size - at), [&](const LinkFrame& f) {
      taken.push_back(f);
      Parse(objects, status, f);
    });
    FUZZ_CHECK(pieces.Queued() < 12);
  }

  FrameAssembler whole;
  std::vector<LinkFrame> atOnce;
  whole.Feed(data, size, [&](const LinkFrame& f) { atOnce.push_back(f); });
  FUZZ_CHECK(atOnce == taken);
  FUZZ_CHECK(whole.FramesTaken() == pieces.FramesTaken());
  return 0;
}
