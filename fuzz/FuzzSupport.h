#pragma once
// What the fuzz harnesses share: a scratch folder for the inputs that the
// readers take by path, a check that stops the run with its condition, and
// the seed files a harness writes when asked to.
//
//   QELTO_FUZZ_SEEDS=<folder> <harness>   writes the harness's seed files
//                                         into <folder> and ends
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace fuzz {

inline QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

inline QString ScratchPath(const QString& name) { return Scratch().filePath(name); }

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The input as a file in the scratch folder; returns its path.
inline QString WriteInput(const QString& name, const uint8_t* data, size_t size) {
  const QString path = ScratchPath(name);
  if (!WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
  return path;
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// Some readers report progress or look at settings through the application.
inline void StartApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  if (!Scratch().isValid()) {
    std::fprintf(stderr, "no scratch folder\n");
    std::abort();
  }
}

// The folder named by QELTO_FUZZ_SEEDS, made when missing; empty when the
// harness runs as a fuzzer.
inline QString SeedFolder() {
  const QString folder = qEnvironmentVariable("QELTO_FUZZ_SEEDS");
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

inline void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes) {
  if (!WriteBytes(QDir(folder).filePath(name), bytes)) {
    std::fprintf(stderr, "cannot write seed %s\n", qPrintable(name));
    std::exit(1);
  }
}

// The start of every harness: the application, and with QELTO_FUZZ_SEEDS
// set, `writeSeeds` into that folder and the end of the program.
inline void Initialize(const std::function<void(const QString& folder)>& writeSeeds) {
  StartApplication();
  if (const QString folder = SeedFolder(); !folder.isEmpty()) {
    writeSeeds(folder);
    std::exit(0);
  }
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) ::fuzz::Fail(#condition, __FILE__, __LINE__); \
  } while (0)
