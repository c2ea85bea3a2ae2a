// The real program started twice: the second start ends with 1 at once while
// the first keeps running, also when it has another runtime folder but the
// same data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

pid_t StartProgram(const std::string& dataDir, const std::string& runtimeDir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dataDir.c_str()) != 0) _exit(127);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    const std::string program = std::string(FOLIVANT_BINARY_DIR) + "/folivant";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits for the child to end; -1 when it still runs after the timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(TwoInstances, SecondStartEndsWithOneWhileTheFirstRuns) {
  TempDir data1, data2, runtime;
  fs::create_directories(runtime.path());
  chmod(runtime.path().c_str(), 0700);
  const pid_t first = StartProgram(data1.path(), runtime.path());
  ASSERT_GT(first, 0);
  // The first instance has finished its start-up once its work folders exist.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(data1.file("03")) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(data1.file("03"))) << "the first instance did not start";

  const pid_t second = StartProgram(data2.path(), runtime.path());
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, std::chrono::seconds(120)), 1);
  EXPECT_TRUE(fs::is_empty(data2.path()));  // it touched nothing
  EXPECT_EQ(WaitExit(first, std::chrono::milliseconds(100)), -1) << "the first instance ended";

  // A start from cron or su has another runtime folder, or none; in the first
  // one's data folder it ends all the same, and touches nothing there.
  TempDir otherRuntime;
  fs::create_directories(otherRuntime.path());
  chmod(otherRuntime.path().c_str(), 0700);
  fs::remove(data1.file("03"));
  const pid_t fromCron = StartProgram(data1.path(), otherRuntime.path());
  ASSERT_GT(fromCron, 0);
  const int fromCronExit = WaitExit(fromCron, std::chrono::seconds(120));
  EXPECT_EQ(fromCronExit, 1);
  if (fromCronExit == -1) {  // it runs beside the first: ended here
    kill(fromCron, SIGKILL);
    WaitExit(fromCron, std::chrono::seconds(120));
  }
  EXPECT_FALSE(fs::exists(data1.file("03")));
  EXPECT_EQ(WaitExit(first, std::chrono::milliseconds(100)), -1) << "the first instance ended";

  kill(first, SIGKILL);
  WaitExit(first, std::chrono::seconds(120));
  // The system freed both locks with the process: a new start in the same
  // folder runs.
  const pid_t third = StartProgram(data1.path(), runtime.path());
  const auto end3 = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(data1.file("03")) && std::chrono::steady_clock::now() < end3)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(data1.file("03")));
  kill(third, SIGKILL);
  WaitExit(third, std::chrono::seconds(120));
}

}  // namespace
