// Method files (".met"): the common file frame and the method section as a
// damaged, truncated or hand-edited file may hold them.  The section is read
// into a copy, so a refused file changes nothing; an accepted method,
// written again and read back, gives the same method.
#include "FuzzSupport.h"
#include "core/ByteStream.h"
#include "core/FileFrame.h"
#include "core/MethodBodyCodec.h"
#include "foundation/Constants.h"

namespace {

QByteArray Written(const MethodBody& body) {
  ByteWriter w;
  MethodBodyCodec::Write(w, body);
  return w.Data();
}

void WriteSeeds(const QString& folder) {
  MethodBody body;
  body.CurveFitted = 1;
  body.CurrentSampleNo = 4;
  body.CurveType[1] = 2;
  body.SystemParams.Port = "COM2";
  body.SystemParams.LastUser = QString::fromUtf8("分析员");
  FILE_HEAD head;
  head.SetOperatorName("analyst");
  for (const FileFrame::Version version :
       {FileFrame::Version{3, 0, 0}, FileFrame::Version{1, 1, 0}, FileFrame::Version{1, 0, 5}}) {
    // Older writers left out the optional fields.
    QByteArray section = Written(body);
    if (FileFrame::VersionNumber(version) < 115) section.remove(5, MethodBodyCodec::kCurveTypeSize);
    // The reserved word behind the filament brightness.
    if (FileFrame::VersionNumber(version) < 109) section.remove(5 + 48 + 15 + 41 + 2, MethodBodyCodec::kReservedSize);
    fuzz::WriteSeed(folder, QString("method-%1%2%3.met").arg(version.major).arg(version.minor).arg(version.release),
                    FileFrame::BuildFile(MethodFileMagic, head, section, version));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Initialize(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::WriteInput("input.met", data, size);
  FileFrame::Contents file;
  if (!FileFrame::ReadFile(path, MethodFileMagic, &file)) return 0;
  FUZZ_CHECK(file.body.size() <= static_cast<qsizetype>(size));

  MethodBodyCodec::Layout layout;
  layout.hasReserved = file.versionNumber >= 109;
  layout.hasCurveType = file.versionNumber >= 115;
  MethodBody body;
  ByteReader reader(file.body);
  if (!MethodBodyCodec::Read(reader, layout, &body)) return 0;

  const QByteArray once = Written(body);
  FUZZ_CHECK(once.size() == MethodBodyCodec::kSize);
  MethodBody again;
  ByteReader back(once);
  FUZZ_CHECK(MethodBodyCodec::Read(back, MethodBodyCodec::Layout(), &again));
  FUZZ_CHECK(Written(again) == once);
  return 0;
}
