// POP3 from a Dovecot started for the run, beside a bare loop of one libcurl
// handle doing UIDL and one RETR per mail on the same mailbox, writing the
// mails to a file.
// - The reception: 1,000 mails of 10 KB and one of 20 MB through
//   ReceivePop3Mail (subject, whole-mail check, event pump, status lines and
//   the saved file). Prints both times, the ratio (goal: at most 1.5) and the
//   reception's MB/s.
// - The whole run: 1,000 mails of 10 KB received and installed as documents
//   (MailOption item 11 "1", no gap between installs) by a mail patrol started
//   by hand in the program's main window (offscreen) beside a Palm Desktop.
//   Prints both times, the time of the reception alone and the ratio (goal:
//   at most 3), and both sides' processor time (this thread's), which a busy
//   machine does not stretch.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/MainWindowRun.h"
#include "bench/support/Clocks.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "patrol/PatrolState.h"
#include "patrol/Pop3Reception.h"
#include "platform/StringList.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/DovecotServer.h"

namespace {

constexpr int kMails = 1000;

std::string MailOf(int i, std::size_t bytes) {
  std::string mail = "From: bench@example.com\r\nSubject: bench " + std::to_string(i) + "\r\n\r\n";
  while (mail.size() < bytes) mail += std::string(70, static_cast<char>('a' + mail.size() % 26)) + "\r\n";
  return mail;
}

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The bare peer: UIDL, then one RETR per mail on one handle; the mails' lines
// saved to one file. Returns false when a request failed.
bool BareLoop(const std::string& base, const std::string& user, const std::string& password, int mails,
              const std::string& file) {
  CURL* curl = curl_easy_init();
  std::string listing;
  bool ok = true;
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "UIDL");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
  if (curl_easy_perform(curl) != CURLE_OK) ok = false;
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  platform::StringList lines;
  for (int i = 1; i <= mails; ++i) {
    std::string mail;
    curl_easy_setopt(curl, CURLOPT_URL, (base + std::to_string(i)).c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &mail);
    if (curl_easy_perform(curl) != CURLE_OK) ok = false;
    platform::StringList one;
    one.SetText(mail);
    for (std::string& line : one) lines.Add(std::move(line));
  }
  lines.SaveToFile(file);
  curl_easy_cleanup(curl);
  return ok;
}

void BM_ReceivePop3MailBesidePlainCurl(benchmark::State& state) {
  testing_support::DovecotServer server;
  server.AddUser("bench", "bench-pass");
  std::size_t total = 0;
  for (int i = 1; i <= kMails; ++i) total += MailOf(i, 10 * 1024).size(), server.AddMail("bench", MailOf(i, 10 * 1024));
  total += MailOf(0, 20u << 20).size();
  server.AddMail("bench", MailOf(0, 20u << 20));
  testing_support::TempDir dir;
  testing_support::WorkDirScope scope(dir.path());
  std::filesystem::create_directories(dir.path() + "/01");
  ResetApp();
  App().mailAccountList.Add("bench\t127.0.0.1\t" + std::to_string(server.pop3Port()) + "\tbench\t" +
                            ScramblePassword(false, "bench-pass") + "\t1");
  PatrolMailPage() = Pop3MailPage();
  PatrolMailPage().accountIndex = 0;
  const std::string base = "pop3://127.0.0.1:" + std::to_string(server.pop3Port()) + "/";

  double plain = 0, reception = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!BareLoop(base, "bench", "bench-pass", kMails + 1, dir.file("plain.txt")))
      state.SkipWithError("plain request failed");
    auto t1 = std::chrono::steady_clock::now();
    App().messageIdList.Clear();
    ReceivePop3Mail(false);
    auto t2 = std::chrono::steady_clock::now();
    if (PatrolMailPage().receivedMailCount != kMails + 1 || App().messageIdList.Count() != kMails + 1)
      state.SkipWithError("the reception did not take every mail");
    plain += Seconds(t1 - t0);
    reception += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  const double mb = static_cast<double>(total) / (1 << 20);
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["reception_ms"] = reception / n * 1000;
  state.counters["ratio"] = plain > 0 ? reception / plain : 0;
  std::printf("%d mails + 20 MB: plain libcurl %.0f ms, ReceivePop3Mail %.0f ms (%.1f MB/s), ratio %.2f (goal <= 1.50)\n",
              kMails, plain / n * 1000, reception / n * 1000, mb / (reception / n), plain > 0 ? reception / plain : 0);
}
BENCHMARK(BM_ReceivePop3MailBesidePlainCurl)->Unit(benchmark::kMillisecond)->Iterations(2);

// A mail of at least the given size, dated now, so that the default
// MailOption (mails of the last 24 hours, the subject as the document name)
// takes it.
std::string DatedMailOf(int i, std::size_t bytes, const std::string& date) {
  std::string mail = "Date: " + date + "\r\nFrom: bench@example.com\r\nSubject: bench " + std::to_string(i) +
                     "\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
  while (mail.size() < bytes) mail += std::string(70, static_cast<char>('a' + mail.size() % 26)) + "\r\n";
  return mail;
}

void BM_Pop3WholeRunBesidePlainCurl(benchmark::State& state) {
  testing_support::DovecotServer server;
  server.AddUser("bench", "bench-pass");
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", std::gmtime(&now));
  for (int i = 1; i <= kMails; ++i) server.AddMail("bench", DatedMailOf(i, 10 * 1024, date));
  bench_window::MainWindowRun window;
  if (!window.started()) return state.SkipWithError("the main window did not start");
  AppState& a = App();
  const std::string base = "pop3://127.0.0.1:" + std::to_string(server.pop3Port()) + "/";
  std::size_t pdbs = 0;
  double plain = 0, run = 0, reception = 0, plainCpu = 0, runCpu = 0, receptionCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(window.installDir());
    std::filesystem::create_directories(window.installDir());
    a.mailAccountList.Clear();
    a.mailAccountList.Add("bench\t127.0.0.1\t" + std::to_string(server.pop3Port()) + "\tbench\t" +
                          ScramblePassword(false, "bench-pass") + "\t1");
    a.messageIdList.Clear();
    a.MailOption = SetAnsiStrItem(a.MailOption, "1", '\t', 11);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = bench_support::ThreadCpuSeconds();
    if (!BareLoop(base, "bench", "bench-pass", kMails, window.work() + "/plain.txt"))
      state.SkipWithError("plain request failed");
    auto t1 = std::chrono::steady_clock::now();
    const double c1 = bench_support::ThreadCpuSeconds();
    double received = 0, receivedCpu = 0;
    const auto receive = Stages().ReceivePop3Mail;
    Stages().ReceivePop3Mail = [&](PatrolState& s, bool offline) {
      const auto r0 = std::chrono::steady_clock::now();
      const double rc0 = bench_support::ThreadCpuSeconds();
      const bool done = receive(s, offline);
      received = Seconds(std::chrono::steady_clock::now() - r0);
      receivedCpu = bench_support::ThreadCpuSeconds() - rc0;
      return done;
    };
    window.PatrolByHand("M7");
    Stages().ReceivePop3Mail = receive;
    auto t2 = std::chrono::steady_clock::now();
    const double c2 = bench_support::ThreadCpuSeconds();
    pdbs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(window.installDir()))
      if (entry.path().extension() == ".pdb") ++pdbs;
    plain += Seconds(t1 - t0);
    run += Seconds(t2 - t1);
    reception += received;
    plainCpu += c1 - c0;
    runCpu += c2 - c1;
    receptionCpu += receivedCpu;
  }
  if (pdbs != kMails) state.SkipWithError(("documents written: " + std::to_string(pdbs)).c_str());
  if (window.dialogs.boxes != 0) state.SkipWithError("the run showed a message box");
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["run_ms"] = run / n * 1000;
  state.counters["ratio"] = plain > 0 ? run / plain : 0;
  std::printf("%d mails of 10 KB: plain libcurl %.0f ms, whole mail patrol %.0f ms (reception %.0f ms, "
              "install %.0f ms), ratio %.2f (goal <= 3.00)\n",
              kMails, plain / n * 1000, run / n * 1000, reception / n * 1000, (run - reception) / n * 1000,
              plain > 0 ? run / plain : 0);
  std::printf("  processor time: plain libcurl %.0f ms, whole mail patrol %.0f ms (reception %.0f ms, install %.0f ms), "
              "ratio %.2f\n",
              plainCpu / n * 1000, runCpu / n * 1000, receptionCpu / n * 1000, (runCpu - receptionCpu) / n * 1000,
              plainCpu > 0 ? runCpu / plainCpu : 0);
}
BENCHMARK(BM_Pop3WholeRunBesidePlainCurl)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
