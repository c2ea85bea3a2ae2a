// The program's main window on a data folder of 2,000 and of 20,000
// documents (ten times as many), as a long-time user keeps it: each document
// with its stored text, its .pdb and its text copy, every fourth with an HTML
// page, every eighth with a PDF file and every sixteenth with a folder of
// JPEG pages. Timed as a user meets them: the start-up, the list's refresh,
// the marks of the copies, selecting every row, opening one row, deleting
// 1,000 rows at once, "全保存" of every listed document; and the same list of
// documents reserved for a Palm user (their .pdb in the HotSync Install
// folder). Time per document should stay the same from 2,000 to 20,000.
// Run it under a virtual display (QT_QPA_PLATFORM=xcb) to drive the real
// window; it runs offscreen otherwise.
#include <benchmark/benchmark.h>
#include <sys/time.h>

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Wiring.h"
#include "bench/support/Clocks.h"
#include "core/AppState.h"
#include "core/EditorView.h"
#include "core/Globals.h"
#include "core/MainForm.h"
#include "core/MainHooks.h"
#include "core/Settings.h"
#include "docbuild/DocumentList.h"
#include "docbuild/FileCommands.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "tests/support/FakePalmDesktop.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Answers every question with Yes and names the file "全保存" writes.
class Answers : public platform::Dialogs {
 public:
  int MessageBox(const std::string&, const std::string&, int) override {
    ++boxes;
    return platform::IDYES;
  }
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(const platform::FileDialogRequest&) override { return saveAs; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  std::string saveAs;
  int boxes = 0;
};

enum Mode { kCopies = 0, kReserved = 1 };

std::string DocName(int i) { return platform::SjisToUtf8(J("文書")) + std::to_string(100000 + i); }

// Written plainly (no flush to disk): the folder is made anew for each case.
void WriteDated(const fs::path& path, const std::string& bytes, int i) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  struct timeval times[2] = {{1700000000 + i * 60L, 0}, {1700000000 + i * 60L, 0}};
  utimes(path.c_str(), times);
}

// The folder and the main window on it.
class DocFolder {
 public:
  DocFolder(int documents, Mode mode)
      : documents_(documents), mode_(mode), palm_({{1001, "bench", "bench"}}, mode == kReserved) {
    dir_ = fs::path(tmp_.path());
    data_ = dir_ / "data";
    fs::create_directories(data_);
    oldCwd_ = fs::current_path();
    fs::current_path(data_);
    workDir = data_.string();
    ResetApp();
    SetDefaultSettings();
    AppState& a = App();
    a.settingsFilePath = platform::JoinPath(workDir, "Folivant.ini");
    if (mode == kCopies) {
      a.NotForPalm = "2";
      std::vector<std::string> items(27, "0");
      items[2] = (dir_ / "pdb").string();
      items[3] = (dir_ / "txt").string();
      items[5] = (dir_ / "html").string();
      items[19] = (dir_ / "jpg").string();
      items[23] = (dir_ / "pdf").string();
      items[0] = items[1] = items[4] = items[18] = "1";
      std::string copy;
      for (const std::string& item : items) copy += item + "\t";
      a.fileCopyDir = copy;
      for (const char* sub : {"pdb", "txt", "html", "jpg", "pdf"}) fs::create_directories(dir_ / sub);
    } else {
      a.NotForPalm = "0";
      a.lastUserNameL = "bench";
    }
    if (!SaveSettings()) std::fprintf(stderr, "settings not written\n");
    ResetApp();
    stored_ = data_ / (mode == kCopies ? "USER" : "bench");
    fs::create_directories(stored_);
    if (mode == kReserved) fs::create_directories(fs::path(palm_.dir()) / "bench" / "Install");
    for (int i = 0; i < documents; ++i) AddDocument(i);
    saveAs = (dir_ / "all.txt").string();
  }
  ~DocFolder() {
    form_.reset();
    platform::InstallDialogs(nullptr);
    fs::current_path(oldCwd_);
  }

  // The files of document i, as a build leaves them.
  void AddDocument(int i) const {
    const std::string name = DocName(i);
    std::string text = J("文書") + std::to_string(i) + "\r\n";
    for (int k = 0; k < 20; ++k) text += J("本文の一行、いくらか長めに書いたもの。") + std::to_string(k) + "\r\n";
    WriteDated(stored_ / (name + ".txt"), text, i);
    if (mode_ == kReserved) {
      WriteDated(fs::path(palm_.dir()) / "bench" / "Install" / (name + ".pdb"), std::string(600, 'p'), i);
      return;
    }
    WriteDated(dir_ / "pdb" / (name + ".pdb"), std::string(600, 'p'), i);
    WriteDated(dir_ / "txt" / (name + ".txt"), text, i);
    if (i % 4 == 0) WriteDated(dir_ / "html" / (name + ".html"), "<html><body>" + text + "</body></html>", i);
    if (i % 8 == 0) WriteDated(dir_ / "pdf" / (name + ".pdf"), "%PDF-1.4\n%%EOF\n", i);
    if (i % 16 == 0) {
      fs::create_directories(dir_ / "jpg" / name);
      WriteDated(dir_ / "jpg" / name / (name + "_001.jpg"), std::string(100, 'j'), i);
    }
  }

  // The program started on the folder, as the user starts it.
  double Start() {
    form_.reset();
    ResetApp();
    workDir = data_.string();
    platform::InstallDialogs(&answers_);
    InstallSubsystemHooks();
    const double t0 = bench_support::WallSeconds();
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"folivant"});
    ConnectMainWindow(*form_);
    form_->resize(800, 600);
    form_->show();
    while (!form_->startupDone()) QApplication::processEvents();
    QApplication::processEvents();
    return bench_support::WallSeconds() - t0;
  }
  // The window closed as the user closes it (the exit clean-up, the settings
  // written); returns the time it took.
  double Close() {
    const double t0 = bench_support::WallSeconds();
    form_->close();
    QApplication::processEvents();
    const double t = bench_support::WallSeconds() - t0;
    form_.reset();
    QApplication::processEvents();
    return t;
  }

  QTreeWidget& List() { return *form_->ListView1(); }
  TMainForm& Form() { return *form_; }
  int Rows() { return List().topLevelItemCount(); }
  int Documents() const { return documents_; }
  Answers& answers() { return answers_; }

  std::string saveAs;

 private:
  testing_support::TempDir tmp_;
  int documents_;
  Mode mode_;
  testing_support::FakePalmDesktop palm_;
  fs::path dir_, data_, stored_, oldCwd_;
  Answers answers_;
  std::unique_ptr<TMainForm> form_;
};

void Check(benchmark::State& state, DocFolder& f, int rows) {
  if (f.Rows() != rows)
    state.SkipWithError(("rows: " + std::to_string(f.Rows()) + ", expected " + std::to_string(rows)).c_str());
}

void Settle() { QApplication::processEvents(); }

void BM_StartUp(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  for (auto _ : state) {
    const double t = f.Start();
    state.SetIterationTime(t);
    Check(state, f, f.Documents());
    f.Close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The close, whose clean-up keeps the stored texts of the documents still
// reserved.
void BM_Close(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  for (auto _ : state) {
    f.Start();
    state.SetIterationTime(f.Close());
  }
  f.Start();
  Check(state, f, f.Documents());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RefreshList(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.Start();
  for (auto _ : state) {
    Hooks().RebuildDocList();
    Settle();
  }
  Check(state, f, f.Documents());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MarkCopies(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.Start();
  for (auto _ : state) {
    Hooks().RefreshDocListIcons();
    Settle();
  }
  Check(state, f, f.Documents());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SelectAll(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.Start();
  for (auto _ : state) {
    f.List().setFocus();
    f.List().selectAll();
    Settle();
    state.PauseTiming();
    if (static_cast<int>(f.List().selectedItems().size()) != f.Documents()) state.SkipWithError("not all selected");
    f.List().clearSelection();
    Settle();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenOne(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.Start();
  int k = 0;
  for (auto _ : state) {
    QTreeWidgetItem* item = f.List().topLevelItem((f.Documents() / 2 + 7 * k++) % f.Documents());
    f.List().setCurrentItem(item);
    while (!f.Form().RichEdit1View()->ShowsDocument()) Settle();
    Settle();
  }
  if (f.answers().boxes != 0) state.SkipWithError("a message box was shown");
  state.SetItemsProcessed(state.iterations());
}

// 1,000 rows in the middle selected as a shift-click selects them, deleted
// with the menu command.
void BM_Delete1000(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.Start();
  const int first = f.Documents() / 2 - 500;
  for (auto _ : state) {
    f.List().setFocus();
    f.List().setCurrentItem(f.List().topLevelItem(first));
    const QModelIndex from = f.List().model()->index(first, 0), to = f.List().model()->index(first + 999, 2);
    f.List().selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    Settle();
    f.Form().Item("D4")->setEnabled(true);
    f.Form().Item("D4")->trigger();
    Settle();
    state.PauseTiming();
    Check(state, f, f.Documents() - 1000);
    for (int i = first; i < first + 1000; ++i) f.AddDocument(i);
    Hooks().RebuildDocList();
    Settle();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SaveAll(benchmark::State& state) {
  DocFolder f(static_cast<int>(state.range(0)), static_cast<Mode>(state.range(1)));
  f.answers().saveAs = f.saveAs;
  f.Start();
  for (auto _ : state) {
    f.Form().Item("Z1")->setEnabled(true);
    f.Form().Item("Z1")->trigger();
    Settle();
  }
  if (fs::file_size(f.saveAs) < static_cast<std::uintmax_t>(state.range(0)) * 100) state.SkipWithError("save short");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int mode : {kCopies, kReserved})
    for (const int n : {2000, 20000}) b->Args({n, mode});
  b->ArgNames({"documents", "reserved"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StartUp)->Apply(Sizes)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Close)->Apply(Sizes)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RefreshList)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_MarkCopies)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_SelectAll)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_OpenOne)->Apply(Sizes)->Iterations(5);
BENCHMARK(BM_Delete1000)->Apply(Sizes)->Iterations(2);
BENCHMARK(BM_SaveAll)->Apply(Sizes)->Iterations(3);

}  // namespace
