// A work folder and a parser whose installs and waits are recorded.
#pragma once
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/ViewHooks.h"
#include "docbuild/RunSettings.h"
#include "importers/MailParser.h"
#include "platform/DateTime.h"
#include "tests/support/TestSupport.h"

struct RecordedInstall {
  std::string text;   // the editor's text at the call
  std::string title;  // the proposed document name
  int mode = -1;
};

struct MailParserFixture {
  testing_support::TempDir work;
  testing_support::WorkDirScope scope;
  std::vector<RecordedInstall> installs;
  std::vector<double> waits;
  TDateTime now = platform::EncodeDate(2026, 12, 14) + platform::EncodeTime(9, 0, 0);

  explicit MailParserFixture(bool debug = false) : scope(work.path(), debug) {
    ResetApp();
    ResetRun();
    ResetViewHooks();
    platform::SetClock([this] { return now; });
    AppState& a = App();
    // Date, From, Subject on top; since-date on; no name from the subject; no gap.
    a.MailOption = "1\t1\t1\t1\t0\t0\t24\t0\t0\t0\t1\t0\t";
    a.MailInstallDate = "2000/01/01/00:00:00";
    a.lineStrLength = 15;
    mailStartMarker.clear();
    mailEndMarker.clear();
    MailParserHooks().Install = [this](int mode) {
      installs.push_back({EditorText(), Run().nextDocTitle, mode});
      return 1;
    };
    MailParserHooks().Wait = [this](double s) { waits.push_back(s); };
  }
  ~MailParserFixture() {
    MailParserHooks() = MailParserCalls{};
    platform::SetClock({});
    mailStartMarker.clear();
    mailEndMarker.clear();
    ResetViewHooks();
  }
  std::string Path(const std::string& name) const { return work.file(name); }
};
