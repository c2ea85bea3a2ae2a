// The real program started up to its main window: the libraries that only a
// fetch, a PDF merge, an archive or a browser fetch needs are not loaded by a
// start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Waits for the child to end; its exit code, or -1 when it still runs after
// the timeout (it is killed then).
int WaitExit(pid_t pid, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(StartUp, AStartLoadsNoneOfLibcurlLibqpdfLibarchiveAndTheBrowserEngine) {
  TempDir data, runtime, registry, trace;
  fs::create_directories(runtime.path());
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(registry.path());
  fs::create_directories(trace.path());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(data.path().c_str()) != 0) _exit(127);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("FOLIVANT_REGISTRY_DIR", registry.path().c_str(), 1);
    setenv("FOLIVANT_QUIT_WHEN_SHOWN", "1", 1);
    // The dynamic loader writes every library it loads, linked or opened later.
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", trace.file("ld").c_str(), 1);
    const std::string program = std::string(FOLIVANT_BINARY_DIR) + "/folivant";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(120)), 0);
  const std::string log = ReadFile(trace.file("ld." + std::to_string(pid)));
  ASSERT_NE(log.find("libQt6Widgets"), std::string::npos) << "the loader wrote no trace";
  EXPECT_TRUE(fs::exists(data.file("03"))) << "the start-up did not run";
  for (const char* library : {"libcurl", "libqpdf", "folivant-pdf", "libarchive", "folivant-browser", "WebEngine"})
    EXPECT_EQ(log.find(library), std::string::npos) << library << " was loaded";
}

}  // namespace
