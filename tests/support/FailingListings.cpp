// readdir and its companions are replaced for the whole test program; they
// pass every call on to the C library's own, and fail only the listings of
// the folder a ListingFails names.
#include "tests/support/FailingListings.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

struct Watch {
  bool active = false;
  dev_t dev = 0;
  ino_t ino = 0;
  int given = 0;
  int failed = 0;
  std::map<DIR*, int> open;  // the folder's open listings, with the entries read
};

// Both live until the process ends, never destroyed: a folder removed by a
// destructor at exit (a temporary folder kept for the process) is listed
// through these replacements after the other statics are gone.
Watch& State() {
  static Watch* const w = new Watch;
  return *w;
}

std::mutex& Lock() {
  static std::mutex* const m = new std::mutex;
  return *m;
}

template <class F>
F Next(const char* name) {
  F next = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  if (!next) std::abort();
  return next;
}

}  // namespace

extern "C" DIR* opendir(const char* name) {
  static const auto next = Next<DIR* (*)(const char*)>("opendir");
  DIR* d = next(name);
  if (!d) return d;
  const int saved = errno;
  std::lock_guard<std::mutex> lock(Lock());
  Watch& w = State();
  struct stat st {};
  if (w.active && fstat(dirfd(d), &st) == 0 && st.st_dev == w.dev && st.st_ino == w.ino) w.open[d] = 0;
  errno = saved;
  return d;
}

extern "C" struct dirent* readdir(DIR* d) {
  static const auto next = Next<struct dirent* (*)(DIR*)>("readdir");
  {
    std::lock_guard<std::mutex> lock(Lock());
    Watch& w = State();
    const auto it = w.open.find(d);
    if (it != w.open.end()) {
      if (it->second >= w.given) {
        ++w.failed;
        errno = EIO;
        return nullptr;
      }
      ++it->second;
    }
  }
  return next(d);
}

extern "C" int closedir(DIR* d) {
  static const auto next = Next<int (*)(DIR*)>("closedir");
  {
    std::lock_guard<std::mutex> lock(Lock());
    State().open.erase(d);
  }
  return next(d);
}

namespace testing_support {

ListingFails::ListingFails(const std::string& folder, int given) {
  struct stat st {};
  std::lock_guard<std::mutex> lock(Lock());
  Watch& w = State();
  w = Watch{};
  if (stat(folder.c_str(), &st) != 0) std::abort();
  w.active = true;
  w.dev = st.st_dev;
  w.ino = st.st_ino;
  w.given = given;
}

ListingFails::~ListingFails() {
  std::lock_guard<std::mutex> lock(Lock());
  State() = Watch{};
}

int ListingFails::failed() const {
  std::lock_guard<std::mutex> lock(Lock());
  return State().failed;
}

}  // namespace testing_support
