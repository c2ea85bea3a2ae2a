// 1,000 mails of 10 KB and one of 20 MB from a Dovecot started for the run:
// ReceivePop3Mail (subject, whole-mail check, event pump, status lines and
// the saved file) beside a bare loop of one libcurl handle doing UIDL and one
// RETR per mail on the same mailbox. Prints both times, the ratio (goal: at
// most 1.5) and the reception's MB/s.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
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
    CURL* curl = curl_easy_init();
    std::string listing;
    curl_easy_setopt(curl, CURLOPT_USERNAME, "bench");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "bench-pass");
    curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "UIDL");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("plain UIDL failed");
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    platform::StringList file;
    for (int i = 1; i <= kMails + 1; ++i) {
      std::string mail;
      curl_easy_setopt(curl, CURLOPT_URL, (base + std::to_string(i)).c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &mail);
      if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("plain RETR failed");
      platform::StringList lines;
      lines.SetText(mail);
      for (std::string& line : lines) file.Add(std::move(line));
    }
    file.SaveToFile(dir.file("plain.txt"));
    curl_easy_cleanup(curl);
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

}  // namespace
