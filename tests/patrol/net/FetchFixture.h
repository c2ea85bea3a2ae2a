// What the fetch tests share: a work folder, a fresh App(), a clock the tests
// move, a pause that moves it instead of waiting, a recorded browser hook and
// loopback time-outs.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "patrol/WebFetch.h"
#include "platform/DateTime.h"
#include "tests/support/TestSupport.h"
#include "tests/support/net/TestServers.h"

class FetchFixture : public ::testing::Test {
 protected:
  static constexpr TDateTime kSecond = 1.0 / 86400.0;

  void SetUp() override {
    ResetApp();
    patrolCancelled = false;
    clock_ = platform::EncodeDate(2008, 3, 1) + platform::EncodeTime(12, 0, 0);
    platform::SetClock([this] { return clock_.load(); });
    fetcher_.waitUntil = [this](TDateTime until) {
      waits_.push_back((until - clock_.load()) / kSecond);
      if (clock_.load() < until) clock_ = until;
    };
    fetcher_.onStatusChange = [this] { statusLines2_.push_back(fetcher_.StatusBar2()); };
    fetcher_.fetchStatusText = "(1/1)title";
    fetcher_.fetchDetailText = "detail";
    fetcher_.fetchErrorCode = -9999;
    fetcher_.HTTP2.SetLimits(testing_support::LoopbackLimits(120000));
    SetFetchByBrowserHook([this](WebFetcher&, const std::string& url, const std::string& returnUrl,
                                 const std::string& out, const std::string& id, const std::string& pw) {
      browserCalls_.push_back({url, returnUrl, out, id, pw});
      if (!browserWrites_.empty()) testing_support::WriteFile(out, browserWrites_);
      return 0;
    });
  }
  void TearDown() override {
    SetFetchByBrowserHook({});
    platform::SetClock({});
    patrolCancelled = false;
  }

  // The records of "ErrLog.txt" (each ends in a line of 33 hyphens).
  int ErrLogRecords() const {
    const std::string log = testing_support::ReadFile(dir_.file("ErrLog.txt"));
    int n = 0;
    for (std::size_t p = log.find(std::string(33, '-')); p != std::string::npos;
         p = log.find(std::string(33, '-'), p + 33))
      ++n;
    return n;
  }
  std::string ErrLog() const { return testing_support::ReadFile(dir_.file("ErrLog.txt")); }
  std::string Out() const { return dir_.file("page.htm"); }
  int Fetch(const std::string& kind, const std::string& url, const std::string& option = "",
            const std::string& id = "", const std::string& storedPassword = "") {
    return fetcher_.FetchHttpUrl(kind, url, storedPassword, id, Out(), option);
  }

  struct BrowserCall {
    std::string url, returnUrl, out, id, password;
  };
  testing_support::TempDir dir_;
  testing_support::WorkDirScope scope_{dir_.path()};
  std::atomic<TDateTime> clock_{0};
  WebFetcher fetcher_;
  std::vector<double> waits_;  // seconds each pause had to wait
  std::vector<std::string> statusLines2_;
  std::vector<BrowserCall> browserCalls_;
  std::string browserWrites_;  // what the browser hook writes ("" nothing)
};
