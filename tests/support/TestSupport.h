// Helpers shared by the tests.
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>

#include <string>

#include "platform/DateTime.h"

namespace testing_support {

// A fresh temporary folder, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads a whole file ("" when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
// Path of a file under tests/fixtures.
std::string Fixture(const std::string& name);

// Sets the work folder and debug mode for one test and restores them after.
class WorkDirScope {
 public:
  explicit WorkDirScope(const std::string& dir, bool debug = false);
  ~WorkDirScope();

 private:
  std::string oldDir_;
  bool oldDebug_;
};

// The program's clock read from now, which Arm() sets back by an hour right
// after its next reading: a clock set back (by hand, by a time server, at the
// end of summer time) at the moment a test needs. The caller restores the
// clock (platform::SetClock({})) as its fixture does.
class ClockSetBackOnce {
 public:
  explicit ClockSetBackOnce(TDateTime& now) {
    platform::SetClock([this, &now] {
      const TDateTime t = now;
      if (armed_) now -= 1.0 / 24;
      armed_ = false;
      return t;
    });
  }
  ClockSetBackOnce(const ClockSetBackOnce&) = delete;
  ClockSetBackOnce& operator=(const ClockSetBackOnce&) = delete;
  void Arm() { armed_ = true; }

 private:
  bool armed_ = false;
};

// While one lives, no file of the process may grow past bytes: a write past
// them fails with EFBIG, as one fails on a nearly full disk (and no root or
// mount is needed for it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  sighandler_t oldHandler_ = SIG_DFL;
};

// While one lives, the process may open no more file descriptors: its limit
// is the lowest free one, so every one below is taken (a limit set far too
// low). End() gives the old limit back before the destructor does; ok() tells
// whether the limit could be set.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    if (getrlimit(RLIMIT_NOFILE, &old_) != 0) return;
    const int lowest = dup(0);
    if (lowest < 0) return;
    close(lowest);
    struct rlimit none = old_;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    set_ = setrlimit(RLIMIT_NOFILE, &none) == 0;
  }
  ~NoFreeDescriptors() { End(); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
  bool ok() const { return set_; }
  void End() {
    if (set_) setrlimit(RLIMIT_NOFILE, &old_);
    set_ = false;
  }

 private:
  struct rlimit old_ {};
  bool set_ = false;
};

// While one lives, the C library of the process runs in the named locale
// ("tr_TR.UTF-8", "de_DE.UTF-8"), for every category or the one given, as a
// user's session sets it. The locale is made with localedef into a folder of
// the process at its first use, so none need be installed on the system;
// ok() tells whether it could be made and set.
class LocaleScope {
 public:
  explicit LocaleScope(const std::string& name, int category = LC_ALL);
  ~LocaleScope();
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  bool ok() const { return ok_; }

 private:
  int category_;
  std::string old_;  // as the C library names it
  bool hadLocPath_ = false;
  std::string oldLocPath_;
  bool ok_ = false;
};

}  // namespace testing_support
