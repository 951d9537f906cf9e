// Cost of the document manager's full search (no filter) over 10,000
// documents: the search page's OnSearch (connection, statement, rows into
// the list) against a list filled in one batch from the same statement on
// a connection of its own, each column read by position.  Both clear the
// list first and end with every row listed.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 3 ./bench_documents
//
// The runs are repeated and interleaved (medians of alternated runs) and
// the ratio is taken from the medians of CPU time.  Goal: the search at
// most 1.3 x the batch-filled list.
#include <benchmark/benchmark.h>

#include "support/MedianRuns.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "documents/CChildViewDlg.h"
#include "documents/DocumentLists.h"
#include "documents/DocumentStatements.h"
#include "documents/seed/SeedDatabase.h"
#include "foundation/Constants.h"

namespace {

constexpr int kDocuments = 10000;

QTemporaryDir* folder = nullptr;
DocumentLists* lists = nullptr;
CChildViewDlg* page = nullptr;

QString DatabaseFile() { return folder->filePath(QStringLiteral("data.mdb")); }

bool MakeDatabase() {
  const QString error =
      SeedDatabase::Create(DatabaseFile(), SeedDatabase::DefaultCategories(), SeedDatabase::DefaultElements());
  if (!error.isEmpty()) {
    std::fprintf(stderr, "seeding failed: %s\n", qPrintable(error));
    return false;
  }
  const int categories = static_cast<int>(SeedDatabase::DefaultCategories().size());
  const int elements = static_cast<int>(SeedDatabase::DefaultElements().size());
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(DatabaseFile());
    if (db.open() && db.transaction()) {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("INSERT INTO docinfo (category_id, element_id, file_name, file_path, file_save_name, "
                               "index_key) VALUES (?, ?, ?, ?, ?, ?)"));
      ok = true;
      for (int i = 0; i < kDocuments && ok; ++i) {
        const QString name = QStringLiteral("document %1.pdf").arg(i);
        q.addBindValue(SeedDatabase::DefaultCategories()[i % categories].first);
        q.addBindValue(SeedDatabase::DefaultElements()[i % elements].first);
        q.addBindValue(name);
        q.addBindValue(folder->filePath(name));
        q.addBindValue(QStringLiteral("{%1}").arg(i) + name);
        q.addBindValue(QStringLiteral("trace element water soil sample %1").arg(i % 97));
        ok = q.exec();
      }
      ok = ok && db.commit();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench"));
  return ok;
}

void BM_SearchPage(benchmark::State& state) {
  for (auto _ : state) page->OnSearch();
  state.counters["rows"] = page->List()->topLevelItemCount();
}
BENCHMARK(BM_SearchPage)->Unit(benchmark::kMillisecond);

void BM_BatchFilledList(benchmark::State& state) {
  QTreeWidget list;
  list.setRootIsDecorated(false);
  list.setColumnCount(CChildViewDlg::kColumns);
  list.setColumnHidden(CChildViewDlg::kSaveName, true);
  list.setColumnHidden(CChildViewDlg::kPath, true);
  const auto search = DocumentStatements::SearchDocuments(0, 0, {});
  // The list's column of each field of the statement.
  const CChildViewDlg::Column columns[] = {CChildViewDlg::kId,       CChildViewDlg::kElement,  CChildViewDlg::kCategory,
                                           CChildViewDlg::kFileName, CChildViewDlg::kPath,     CChildViewDlg::kSaveName,
                                           CChildViewDlg::kKeywords};
  for (auto _ : state) {
    list.clear();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
      db.setDatabaseName(DatabaseFile());
      db.open();
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.prepare(search.sql);
      for (const QVariant& v : search.params) q.addBindValue(v);
      q.exec();
      QList<QTreeWidgetItem*> items;
      while (q.next()) {
        QStringList texts(CChildViewDlg::kColumns);
        for (int f = 0; f < CChildViewDlg::kColumns; ++f) texts[columns[f]] = q.value(f).toString();
        items.append(new QTreeWidgetItem(texts));
      }
      list.addTopLevelItems(items);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
  }
  state.counters["rows"] = list.topLevelItemCount();
}
BENCHMARK(BM_BatchFilledList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  folder = &dir;
  SetProgramFolder(dir.path());
  if (!MakeDatabase()) return 1;
  DocumentLists documentLists;
  documentLists.LoadLists();
  lists = &documentLists;
  CChildViewDlg searchPage(documentLists);
  page = &searchPage;

  std::vector<char*> args = bench::MedianArgs(argc, argv);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto get = [](const std::map<std::string, double>& t, const char* name) {
    const auto it = t.find(name);
    return it == t.end() ? -1.0 : it->second;
  };
  const double own = get(reporter.cpu, "BM_SearchPage"), peer = get(reporter.cpu, "BM_BatchFilledList");
  std::printf("\nMedians, CPU time (wall time in brackets), full search over %d documents:\n", kDocuments);
  std::printf("  search page %7.2f ms (%7.2f)   batch-filled list %7.2f ms (%7.2f)", own,
              get(reporter.real, "BM_SearchPage"), peer, get(reporter.real, "BM_BatchFilledList"));
  if (own > 0 && peer > 0) std::printf("   ratio %.2f (goal <= 1.30)", own / peer);
  std::printf("\n");
  SetProgramFolder(QString());
  return 0;
}
