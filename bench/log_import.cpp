// Terminal and CMN log import over 5 MB and 50 MB logs: a terminal log of
// many connections, each with read mails and a forum section, imported as
// mails and forum logs (kind 3), and a CMN .cdb log, each with the installs
// recorded; beside them the same files only split into lines.
// Goal: 50 MB takes about ten times as long as 5 MB, at 20 MB/s or more.
// Then a forum log, a CMN log and a terminal log of mails whose messages all
// carry one date, imported since the install date (the messages made at the
// new install date are kept on record): 10x the messages should take about
// ten times as long.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "importers/CmnLog.h"
#include "importers/LogImport.h"
#include "importers/TerminalLog.h"
#include "platform/Codec.h"
#include "platform/StringList.h"

namespace {

std::string Sjis(const char* utf8) { return platform::Utf8ToSjis(utf8); }

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string TerminalLog(std::size_t target) {
  const std::string subject = Sjis("      題名：会議の件について");
  const std::string body = Sjis("本日の会議の議事録をお送りします。来期の予算と人員計画について話し合いました。");
  std::string log;
  for (int c = 0; log.size() < target; ++c) {
    log += "Login: NIFTY " + std::to_string(c) + "\r\n";
    for (int m = 0; m < 20; ++m) {
      std::string date = "   1  PXX00000  Taro Yamada";
      date.resize(58, ' ');
      log += "MAIL>READ " + std::to_string(m) + "\r\n\r\n" + date + "2026/12/" + Two(1 + m % 28) + " 10:" +
             Two(m % 60) + "\r\n" + subject + "\r\n----\r\nDate: x\r\nFrom: y\r\nX-Mailer: z\r\n\r\n";
      for (int l = 0; l < 20; ++l) log += body + "\r\n";
    }
    log += "MAIL>\r\nGO FTEST\r\n" + Sjis("＞REA") + "\r\n- FTEST MES(1) board -\r\n";
    for (int n = 1; n <= 60; ++n) {
      std::string header = Two(n / 1000 % 100) + Two(n / 10 % 100) + std::to_string(n % 10) + "/00999 ABC12345Hanako";
      header.resize(38, ' ');
      log += header + " " + Sjis("予算の件") + "\r\n       26/12/" + Two(1 + n % 28) + " 11:" + Two(n % 60) + "  " +
             (n > 1 ? "00001" : "     ") + "\r\n";
      for (int l = 0; l < 8; ++l) log += body + "\r\n";
    }
    log += Sjis("＞OFF") + "\r\n        LOG IN  " + Sjis("－－－") + " \r\n";
  }
  return log;
}

std::string CdbLog(std::size_t target) {
  std::string b(16, '\x01');
  b += std::string("board") + '\0';
  const std::string body = Sjis("<p>本日の会議の議事録をお送りします。<br>来期の予算と人員計画について話し合いました。</p>\r\n");
  for (int n = 1; b.size() < target; ++n) {
    b += "MESDate: 2026/12/" + Two(1 + n % 28) + " 10:" + Two(n % 60) + ":00\r\nFrom: Taro\r\nSubject: " +
         Sjis("会議の件") + "\r\nX-Number: " + std::to_string(n) + "\r\nX-Reply-Number: " + std::to_string(n / 2) +
         "\r\n\r\n";
    for (int l = 0; l < 10; ++l) b += body;
    b += std::string("\r\n.\r\n") + '\0';
  }
  return b;
}

struct LogFile {
  std::string path;
  std::size_t size = 0;
};

const LogFile& File(const char* kind, std::size_t mb) {
  static std::map<std::pair<std::string, std::size_t>, LogFile> files;
  auto key = std::make_pair(std::string(kind), mb);
  auto it = files.find(key);
  if (it != files.end()) return it->second;
  const std::string dir = std::filesystem::temp_directory_path() / "folivant_bench_logs";
  std::filesystem::create_directories(dir);
  const std::string text = key.first == "log" ? TerminalLog(mb << 20) : CdbLog(mb << 20);
  LogFile f{dir + "/" + std::to_string(mb) + "." + key.first, text.size()};
  std::ofstream(f.path, std::ios::binary) << text;
  return files.emplace(key, f).first->second;
}

struct Recorder {
  int installs = 0;
  std::size_t bytes = 0;
  Recorder() {
    LogInstallHook() = [this](int) {
      ++installs;
      return 1;
    };
  }
  ~Recorder() { LogInstallHook() = nullptr; }
};

void Settings() {
  AppState& a = App();
  workDir = std::filesystem::temp_directory_path() / "folivant_bench_logs";
  a.MailOption = "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t";
  a.MailInstallDate = "2000/01/01 00:00:00";
  a.ForumOption = a.INCMOption = "0\t0\t240\t1\t0\t";
  a.ForumInstallDate = a.INCMInstallDate = "2000/01/01 00:00:00";
  a.lineStrLength = 15;
}

void BM_TerminalLogKind3(benchmark::State& state) {
  const LogFile& f = File("log", static_cast<std::size_t>(state.range(0)));
  Settings();
  Recorder rec;
  SetupAirCraftLog();
  ImportTerminalLogs(3, f.path, "");  // untimed, as the large case runs once
  rec.installs = 0;
  for (auto _ : state) {
    SetupAirCraftLog();
    benchmark::DoNotOptimize(ImportTerminalLogs(3, f.path, ""));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
  state.counters["installs"] = static_cast<double>(rec.installs) / static_cast<double>(state.iterations());
}

void BM_CmnCdb(benchmark::State& state) {
  const LogFile& f = File("cdb", static_cast<std::size_t>(state.range(0)));
  Settings();
  Recorder rec;
  ImportCmnLogs(f.path, "");  // untimed, as the large case runs once
  rec.installs = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ImportCmnLogs(f.path, ""));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
  state.counters["installs"] = static_cast<double>(rec.installs) / static_cast<double>(state.iterations());
}

void BM_SplitIntoLines(benchmark::State& state, const char* kind) {
  const LogFile& f = File(kind, static_cast<std::size_t>(state.range(0)));
  platform::StringList().LoadFromFile(f.path);  // untimed, as the large case runs once
  for (auto _ : state) {
    platform::StringList lines;
    lines.LoadFromFile(f.path);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
}

// One connection of n forum messages, all of one minute.
std::string OneDateForumLog(std::size_t n) {
  const std::string body = Sjis("本日の会議の議事録をお送りします。");
  std::string log = "Login: NIFTY\r\nGO FTEST\r\n" + Sjis("＞REA") + "\r\n- FTEST MES(1) board -\r\n";
  for (std::size_t i = 1; i <= n; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 5 - std::min<std::size_t>(5, number.size()), '0');
    std::string header = number + "/99999 ABC12345Hanako";
    header.resize(38, ' ');
    log += header + " " + Sjis("予算の件") + "\r\n       26/12/01 11:00  " + (i > 1 ? "00001" : "     ") + "\r\n";
    for (int l = 0; l < 3; ++l) log += body + std::to_string(i) + "\r\n";
  }
  return log + Sjis("＞OFF") + "\r\n";
}

// One connection of n read mails, all of one minute.
std::string OneDateMailLog(std::size_t n) {
  const std::string subject = Sjis("      題名：会議の件について");
  const std::string body = Sjis("本日の会議の議事録をお送りします。");
  std::string date = "   1  PXX00000  Taro Yamada";
  date.resize(58, ' ');
  std::string log = "Login: NIFTY\r\n";
  for (std::size_t m = 1; m <= n; ++m) {
    log += "MAIL>READ " + std::to_string(m) + "\r\n\r\n" + date + "2026/12/01 10:00\r\n" + subject +
           "\r\n----\r\nDate: x\r\nFrom: y\r\n\r\n";
    for (int l = 0; l < 3; ++l) log += body + std::to_string(m) + "\r\n";
  }
  return log + "MAIL>\r\n";
}

// A .cmt log of n messages, all of one second.
std::string OneDateCmtLog(std::size_t n) {
  std::string log = "#T:board\r\n";
  for (std::size_t i = 1; i <= n; ++i)
    log += "S:" + std::to_string(i) + "," + (i > 1 ? "1" : "*") + ",2026/12/01,11:00:00\r\nT:" + Sjis("会議の件") +
           "\r\nN:Taro\r\nM:" + Sjis("本日の会議の議事録") + std::to_string(i) + "\r\nline two\r\n.\r\n";
  return log;
}

const std::string& OneDateFile(const char* kind, std::size_t n) {
  static std::map<std::pair<std::string, std::size_t>, std::string> files;
  auto key = std::make_pair(std::string(kind), n);
  if (auto it = files.find(key); it != files.end()) return it->second;
  const std::string dir = std::filesystem::temp_directory_path() / "folivant_bench_logs";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/onedate" + std::to_string(n) + "." + key.first;
  std::ofstream(path, std::ios::binary) << (key.first == "log"    ? OneDateForumLog(n)
                                            : key.first == "mail" ? OneDateMailLog(n)
                                                                  : OneDateCmtLog(n));
  return files.emplace(key, path).first->second;
}

// Each import starts from the same stored state: an old install date and no
// messages on record, so that every message is new and kept on record.
void OneDateImport(benchmark::State& state, const char* kind) {
  const std::string& path = OneDateFile(kind, static_cast<std::size_t>(state.range(0)));
  Settings();
  AppState& a = App();
  a.ForumOption = a.INCMOption = "1\t0\t240\t1\t0\t";
  a.MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t0\t";
  Recorder rec;
  const auto run = [&] {
    a.ForumInstallDate = a.INCMInstallDate = "2000/01/01 00:00:00";
    a.mailerTakenList.Clear();
    a.MailInstallDate = "2000/01/01 00:00:00";
    a.mailKeysAtSince.clear();
    if (std::string(kind) == "mail") {
      SetupAirCraftLog();
      return ImportTerminalLogs(1, path, "");
    }
    if (std::string(kind) == "log") {
      SetupAirCraftLog();
      return ImportTerminalLogs(2, path, "board");
    }
    return ImportCmnLogs(path, "board");
  };
  run();  // untimed, as the large case runs once
  state.counters["kept"] = static_cast<double>(a.mailerTakenList.Count() + a.mailKeysAtSince.size());
  rec.installs = 0;
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["installs"] = static_cast<double>(rec.installs) / static_cast<double>(state.iterations());
  state.counters["messages/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(OneDateImport, forum, "log")->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneDateImport, cmt, "cmt")->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneDateImport, mail, "mail")->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerminalLogKind3)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitIntoLines, log, "log")->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmnCdb)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitIntoLines, cdb, "cdb")->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
