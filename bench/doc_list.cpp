// The document list of a user folder of 2,000 and of 20,000 stored
// documents (ten times as many): listing them into the list widget as the
// start-up and the refresh after an install do, deleting one document, which
// lists the folder again, and deleting every other document at once. Time
// per document should stay the same.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "docbuild/DocumentList.h"
#include "docbuild/DocumentViewer.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace {

struct Folder {
  std::filesystem::path dir;
  QTreeWidget list;
  TreeDocList rows{&list};

  explicit Folder(int documents) {
    dir = std::filesystem::temp_directory_path() / ("fv_bench_doc_list_" + std::to_string(documents));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "USER");
    workDir = dir.string();
    ResetApp();
    App().NotForPalm = "1";
    for (int i = 0; i < documents; ++i) AddDocument(i);
    list.setColumnCount(3);
    list.resize(400, 300);
    list.show();
    SetDocList(&rows);
  }
  ~Folder() {
    SetDocList(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Stored texts one a minute, oldest first.
  void AddDocument(int i) const {
    const std::string path =
        (dir / "USER" / (platform::SjisToUtf8(J("文書")) + std::to_string(100000 + i) + ".txt")).string();
    platform::WriteFileAtomic(path, J("本文\r\n"));
    struct timeval times[2] = {{1700000000 + i * 60L, 0}, {1700000000 + i * 60L, 0}};
    utimes(path.c_str(), times);
  }
};

void BM_ListDocuments(benchmark::State& state) {
  Folder f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RebuildDocList();
    QApplication::processEvents();
  }
  if (f.list.topLevelItemCount() != state.range(0)) state.SkipWithError("rows lost");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListDocuments)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DeleteOneDocument(benchmark::State& state) {
  Folder f(static_cast<int>(state.range(0)));
  RebuildDocList();
  int next = static_cast<int>(state.range(0));
  for (auto _ : state) {
    f.rows.SelectRow(0);
    DeleteDocFiles(1);
    QApplication::processEvents();
    state.PauseTiming();
    f.AddDocument(next++);
    RebuildDocList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeleteOneDocument)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DeleteHalfTheDocuments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Folder f(n);
  int next = n;
  for (auto _ : state) {
    state.PauseTiming();
    RebuildDocList();
    f.list.clearSelection();
    for (int i = 0; i < f.list.topLevelItemCount(); i += 2) f.list.topLevelItem(i)->setSelected(true);
    state.ResumeTiming();
    DeleteDocFiles(1);
    QApplication::processEvents();
    state.PauseTiming();
    if (f.list.topLevelItemCount() != n / 2) state.SkipWithError("rows not deleted");
    for (int i = 0; i < n / 2; ++i) f.AddDocument(next++);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteHalfTheDocuments)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
