// The message-log builder's thread order on 10,000 and 100,000 records: the
// time should grow about ten times, not a hundred times.
#include <benchmark/benchmark.h>

#include <random>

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
