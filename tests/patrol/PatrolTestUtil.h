// Shared by the patrol tests: a fresh App() and a set clock for one test.
#pragma once
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SiteHosts.h"
#include "platform/DateTime.h"
#include "titles/TitleRecord.h"

namespace patrol_test {

// A title record of the given name, kind code and address (or file path).
inline std::string TitleOfKind(const std::string& name, const std::string& kind,
                               const std::string& url) {
  TitleRecord r;
  r.titleName = name;
  r.WebKubun = kind;
  r.urlOrPath = url;
  return r.Compose();
}

// A fresh App(), the built-in site hosts, and the clock at the given local
// time; the real clock comes back afterwards.
class PatrolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApp();
    ResetSites();
    SetNow(2008, 3, 1, 12, 0, 0);
  }
  void TearDown() override {
    platform::SetClock({});
    ResetSites();
    ResetApp();
  }
  static void SetNow(int y, int m, int d, int hh, int nn, int ss) {
    const TDateTime t = platform::EncodeDate(y, m, d) + platform::EncodeTime(hh, nn, ss);
    platform::SetClock([t] { return t; });
  }
};

}  // namespace patrol_test
