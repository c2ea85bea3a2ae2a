// Reading and writing a large settings file: 2,000 titles and 5,000
// update-check entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "titles/TitleRecord.h"

namespace {

// Builds one settings file with 2,000 web titles, 5,000 update-check entries and 200 IDs in a new
// temporary folder, and records its size; the destructor deletes the folder and ignores errors.
struct LargeSettings {
  std::string dir;
  std::string path;
  std::size_t bytes = 0;

  LargeSettings() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fvbench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so dir gets the created name; without a
    // folder nothing can be measured.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    workDir = dir;
    path = platform::JoinPath(dir, "Folivant.ini");

    // Clearing the state and loading defaults first means the file holds only these lines on top
    // of the defaults.
    ResetApp();
    SetDefaultSettings();
    AppState& a = App();
    a.settingsFilePath = path;
    for (int i = 0; i < 2000; ++i) {
      TitleRecord r = NewTitleRecord(J("タイトル") + std::to_string(i), 45000.5);
      r.WebKubun = "1";
      r.urlOrPath = "http://news.example.com/section/" + std::to_string(i) + "/index.html";
      r.cutStart = J("<!-- 本文開始 -->");
      r.cutEnd = J("<!-- 本文終了 -->");
      r.tagRule1From = "<br>";
      r.tagRule1To = "\\n";
      a.SeikeiList.Add(r.Compose());
    }
    for (int i = 0; i < 5000; ++i)
      a.lastModifiedList.Add("http://news.example.com/page" + std::to_string(i) +
                             ".html\tSat, 01 Jan 2000 00:00:00 GMT\t2024/03/05 07:08:09");
    for (int i = 0; i < 200; ++i) a.receivedIdList.Add("UIDL-" + std::to_string(1000000 + i));
    if (!SaveSettings()) std::abort();
    // The file's size turns each pass into bytes per second.
    bytes = std::filesystem::file_size(path);
  }
  ~LargeSettings() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// A function-local static, so the file is built once, on first use, and shared by both benchmarks.
LargeSettings& Data() {
  static LargeSettings data;
  return data;
}

void BM_LoadSettings(benchmark::State& state) {
  LargeSettings& d = Data();
  for (auto _ : state) {
    // Each pass starts from defaults, so LoadSettings fills empty lists; the reset is part of the
    // timed loop.
    ResetApp();
    SetDefaultSettings();
    App().settingsFilePath = d.path;
    benchmark::DoNotOptimize(LoadSettings());
    if (App().SeikeiList.Count() != 2000 || App().lastModifiedList.Count() != 5000) state.SkipWithError("lost lines");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
  state.counters["file_bytes"] = static_cast<double>(d.bytes);
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state) {
  LargeSettings& d = Data();
  // Loaded once, untimed, so every save writes the same 2,000 titles back to d.path.
  ResetApp();
  SetDefaultSettings();
  App().settingsFilePath = d.path;
  LoadSettings();
  for (auto _ : state) benchmark::DoNotOptimize(SaveSettings());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace
