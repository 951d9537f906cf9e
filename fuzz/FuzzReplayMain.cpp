// Runs a fuzz harness without the fuzzer: every file of the folders (or the
// files) named on the command line goes through the harness as it is, then
// cut short at evenly spaced lengths and with single bytes changed at
// evenly spaced places, always the same ones.  The test suite runs each
// harness so over its corpus: the inputs that once found something, and
// their near neighbours, are tried on every build.  scripts/fuzz does the
// searching.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kCuts = 24;
constexpr int kChanges = 48;

void Run(const QByteArray& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

// The input, its shortened forms and its forms with one byte changed.
int RunNeighbours(const QByteArray& input) {
  Run(input);
  int runs = 1;
  const qsizetype size = input.size();
  for (int i = 1; i <= kCuts && size > 0; ++i) {
    const qsizetype length = size * (kCuts - i) / kCuts;
    if (length == size) continue;
    Run(input.left(length));
    ++runs;
  }
  static const char kBytes[] = {'\0', '\xFF', '\x7F', '\x80', '\n', '\r', '=', '['};
  for (int i = 0; i < kChanges && size > 0; ++i) {
    QByteArray changed = input;
    const qsizetype at = size * i / kChanges;
    changed[at] = changed[at] == kBytes[i % 8] ? static_cast<char>(~changed[at]) : kBytes[i % 8];
    Run(changed);
    ++runs;
  }
  return runs;
}

QStringList InputFiles(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir()) return {path};
  QStringList files;
  const QDir dir(path);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) files << dir.filePath(name);
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int inputs = 0;
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    for (const QString& file : InputFiles(QString::fromLocal8Bit(argv[i]))) {
      QFile in(file);
      if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 2;
      }
      runs += RunNeighbours(in.readAll());
      ++inputs;
    }
  }
  if (inputs == 0) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  std::printf("%d inputs, %d runs, all passed\n", inputs, runs);
  return 0;
}
