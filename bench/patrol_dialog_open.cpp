// Opening the patrol dialog by hand on its web page with 300 and with 3,000
// registered web titles (ten times as many), every one of them checked, and
// closing it again: what the user waits for between choosing "Web巡回" and
// the list being there. Time per title should stay the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "patrol/PatrolDialog.h"
#include "patrol/Schedule.h"
#include "platform/Codec.h"
#include "platform/DialogRunner.h"
#include "titles/TitleRecord.h"

namespace {

void Titles(int count) {
  ResetApp();
  SetDefaultSettings();
  AppState& a = App();
  std::string checked;
  for (int i = 0; i < count; ++i) {
    TitleRecord r = NewTitleRecord(J("巡回タイトル") + std::to_string(i), 45000.5);
    r.WebKubun = i % 10 == 0 ? "RSS" : "1";
    r.urlOrPath = "http://127.0.0.1/p" + std::to_string(i) + ".html";
    a.SeikeiList.Add(r.Compose());
    checked += "\t" + r.titleName;
  }
  a.CheckedWeb = a.savedCheckedWeb = std::to_string(count) + checked;
}

void BM_OpenPatrolDialog(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fv_bench_patrol_dialog";
  std::filesystem::create_directories(dir);
  workDir = dir.string();
  Titles(static_cast<int>(state.range(0)));
  InstallPatrolDialog();
  Launch().modalOpen = [] { return false; };
  int rows = 0;
  ModalDialogRunner() = [&rows](QDialog& d) {
    d.show();
    QApplication::processEvents();  // laid out and painted
    rows = static_cast<TForm4&>(d).countCheckedWeb();
    d.close();
  };
  for (auto _ : state) WebW1Click();
  ModalDialogRunner() = nullptr;
  if (rows != state.range(0)) state.SkipWithError("titles not all listed and checked");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenPatrolDialog)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
