// The message-log builder's thread order on 10,000 and 100,000 records: the
// time should grow about ten times, not a hundred times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "core/AppState.h"

namespace {

// Records numbered 1..n, each answering a random earlier one (or none).
platform::StringList Records(std::size_t n) {
  std::mt19937 rng(11);
  platform::StringList list;
  StartBbsLog(list, "bench");
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string no = std::to_string(i);
    const std::string pno = i > 1 && rng() % 4 ? std::to_string(1 + rng() % (i - 1)) : "";
    AppendBbsRecord(list, {{"No=", no}, {"PNo=", pno}, {"Title=", "title"}, {"Ref=", ""},
                           {"Name=", "name"}, {"Date=", "2024/03/11 00:00:00"}},
                    std::string_view("first line\r\nsecond line"));
  }
  return list;
}

void BM_MakeBbsLogThreadOrder(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const platform::StringList records = Records(n);
  AppState& a = App();
  int counter = 0;
  // One untimed run first: the large case runs once, and should not pay for
  // the first touch of the heap it will reuse.
  a.BBSLogList = records;
  a.editStrList.Clear();
  MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "bench");
  for (auto _ : state) {
    state.PauseTiming();
    a.BBSLogList = records;
    a.editStrList.Clear();
    state.ResumeTiming();
    MakeBbsLog(LogOption("0\t0\t0\t1\t"), counter, "bench");
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MakeBbsLogThreadOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The thread order alone, on the numbers and parents of n records.
void BM_ThreadOrder(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 rng(13);
  std::vector<std::int64_t> numbers(n);
  std::vector<std::optional<std::int64_t>> parents(n);
  for (std::size_t i = 0; i < n; ++i) {
    numbers[i] = static_cast<std::int64_t>(n - i);
    if (rng() % 4) parents[i] = static_cast<std::int64_t>(1 + rng() % n);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ThreadOrder(numbers, parents));
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThreadOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// n texts of one name built in one run, each also written to the board's
// TTY-style message log: the first replaces the file, the later ones add to
// it. 10x the texts should take about ten times as long.
void BM_MessageLogFileOfOneName(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const platform::StringList records = Records(20);
  const std::string folder = std::filesystem::temp_directory_path() / "folivant_bench_tty";
  std::filesystem::create_directories(folder);
  AppState& a = App();
  a.NifWebOption = "0\t1\t240\t0\t1\t" + folder + "\t";
  int counter = 0;
  const auto run = [&] {
    InstallDateRun dates;
    for (std::size_t i = 0; i < n; ++i) {
      a.BBSLogList = records;
      a.editStrList.Clear();
      MakeBbsLog(LogOption("0\t0\t0\t2\t"), counter, "bench");
    }
  };
  run();  // untimed, as the large case runs once
  for (auto _ : state) run();
  state.counters["log bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/bench.LOG"));
  a.NifWebOption.clear();
  state.counters["texts/s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MessageLogFileOfOneName)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
