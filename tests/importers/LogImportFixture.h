// A work folder for the log import tests: installs, waits and the clock are
// recorded, and small builders make log lines in the layouts of the terminal
// programs.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Status.h"
#include "core/TitleKinds.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/RunSettings.h"
#include "importers/LogImport.h"
#include "importers/MailParser.h"
#include "importers/TerminalLog.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "tests/support/TestSupport.h"

struct LogInstall {
  int mode = -1;
  std::string text;         // the editor's text
  std::string importTitle;  // the board title of modes 2 and 5
  std::string nextDocTitle;
  TDateTime at = 0;         // the clock at the call
};

struct LogImportFixture {
  testing_support::TempDir work;
  testing_support::WorkDirScope scope;
  std::vector<LogInstall> installs;
  std::vector<double> waits;
  TDateTime now = platform::EncodeDate(2026, 12, 14) + platform::EncodeTime(9, 0, 0);

  explicit LogImportFixture(bool debug = false) : scope(work.path(), debug) {
    ResetApp();
    ResetRun();
    ResetViewHooks();
    platform::SetClock([this] { return now; });
    AppState& a = App();
    a.MailOption = "1\t1\t1\t0\t0\t0\t24\t0\t0\t0\t1\t0\t";
    a.MailInstallDate = "2000/01/01/00:00:00";
    a.ForumOption = "0\t0\t240\t2\t0\t";
    a.ForumInstallDate = "2000/01/01/00:00:00";
    a.INCMOption = "0\t0\t240\t2\t0\t";
    a.INCMInstallDate = "2000/01/01/00:00:00";
    a.lineStrLength = 15;
    LogInstallHook() = [this](int mode) {
      AppState& s = App();
      installs.push_back({mode, EditorText(), s.importTitle, Run().nextDocTitle, now});
      Run().nextDocTitle.clear();
      s.useNiftyLogProfile = s.useCmnLogProfile = false;
      return 1;
    };
    FileHooks().Wait = [this](double s) { waits.push_back(s); };
    ShowStatus("");
  }
  ~LogImportFixture() {
    LogInstallHook() = nullptr;
    FileHooks().Wait = nullptr;
    platform::SetClock({});
    niftyLoginMarker.clear();
    niftyLogInLine.clear();
    niftyMailReadCommand.clear();
    mailStartMarker.clear();
    mailEndMarker.clear();
    ResetViewHooks();
  }
  // The documents are made by the install itself, in the list-only mode, into
  // the folder USER; each wait moves the clock on by what was asked. The
  // log profile and the one title put the date stamp after the name.
  void MakeDocuments() {
    LogInstallHook() = nullptr;
    FileHooks().Wait = [this](double s) {
      waits.push_back(s);
      now += s / 86400.0;
    };
    AppState& a = App();
    a.NotForPalm = "1";
    a.currentUserDir = "USER";
    a.fileCopyDir = "0\t0\tC:\tC:\t";
    const std::string dateAfterName = "\t1\t1\t0\t0\t1\t1\t1" + std::string(93, '\t');
    a.niftyLogProfile = DefaultNiftyLogProfile();
    a.cmnLogProfile = "CMN_LOG" + dateAfterName;
    a.SeikeiList.Add("Memo" + dateAfterName);
    for (const char* d : {"USER", "02F"}) std::filesystem::create_directories(Path(d));
  }
  // The documents' texts, in the order of their file names.
  std::vector<std::string> DocumentTexts() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("USER"))) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(testing_support::ReadFile(name));
    return texts;
  }
  std::string Path(const std::string& name) const { return work.file(name); }
  void Write(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    testing_support::WriteFile(Path(name), text);
  }
};

namespace logtest {

using Lines = std::vector<std::string>;
inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string S(const char* utf8) { return platform::Utf8ToSjis(utf8); }

// A mail's first line: the date "yyyy/mm/dd hh:nn" at columns 59 to 74.
inline std::string MailDateLine(const std::string& date) {
  std::string line = "   1  PXX00000  Taro Yamada";
  line.resize(58, ' ');
  return line + date;
}

// A forum message header of five-digit numbers: number, member ID, name and
// subject at their columns.
inline std::string Header5(const std::string& no, const std::string& id, const std::string& name,
                           const std::string& subject) {
  std::string line = no + "/" + "00999" + " " + id;  // columns 1-20
  line += name;
  line.resize(38, ' ');
  return line + " " + subject;
}
inline std::string Header3(const std::string& no, const std::string& id, const std::string& name,
                           const std::string& subject) {
  std::string line = no + "/" + "999" + "   " + id;  // columns 1-18
  line += name;
  line.resize(38, ' ');
  return line + " " + subject;
}
// Its date line: "yy/mm/dd hh:nn" at columns 8-21, the answered number at 24.
inline std::string ForumDateLine(const std::string& date, const std::string& ref) {
  return "       " + date + "  " + ref;
}

}  // namespace logtest
