// The update checks of a patrol of a long-time user's titles: every page is
// looked up among the update-check entries of the settings file (one for
// each title) and found unchanged, which rewrites its entry; one title in ten
// has a changed page, whose new date is confirmed. At a user's 3,000 titles
// and at ten times that; the counter "per_title" is the time of one title.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Settings.h"
#include "patrol/UpdateCheck.h"

namespace {

void BM_UpdateChecksOfAPatrol(benchmark::State& state) {
  const int titles = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(titles));
  for (int i = 0; i < titles; ++i) keys.push_back("http://127.0.0.1:8080/p" + std::to_string(i) + ".html");
  for (auto _ : state) {
    state.PauseTiming();
    ResetApp();
    SetDefaultSettings();
    // As the settings file gives them at start-up.
    platform::StringList stored;
    for (const std::string& key : keys) stored.Add(key + "\t2000/01/01 00:00:00\t2099/12/31 00:00:00");
    App().lastModifiedList = stored;
    UpdatesInRun run;
    state.ResumeTiming();
    for (int i = 0; i < titles; ++i) {
      const std::string& key = keys[static_cast<std::size_t>(i)];
      const UpdateJudgement j = run.Judge(key, i % 10 ? "2000/01/01 00:00:00" : "2000/01/02 00:00:00", true);
      if (j.Writes()) {
        // What a run keeps to withdraw the change, then the change itself.
        benchmark::DoNotOptimize(StoredUpdateEntry(key));
        run.Confirm(j);
      }
    }
    benchmark::DoNotOptimize(App().lastModifiedList.Count());
  }
  state.counters["per_title"] =
      benchmark::Counter(static_cast<double>(titles), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateChecksOfAPatrol)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
