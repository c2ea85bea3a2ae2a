// Start-up to the main window: the real program, started 10 times under the
// offscreen platform in a fresh data folder each time and ending as soon as
// its window is shown (FOLIVANT_QUIT_WHEN_SHOWN), beside a bare Qt window
// started the same way. Prints the median of both and their ratio (goal: at
// most 1.5 times the bare window). A third peer, the main window's form alone
// with the editor's font, shows how much of that is the window itself and how
// much the program's own start-up.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 10;

// Runs program in folder with the extra environment; the wall time in ms, or
// a negative number when it did not end with code 0.
double RunOnce(const std::string& program, const fs::path& folder,
               const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv)
      if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  const fs::path here = fs::current_path();
  fs::current_path(folder);
  const auto start = std::chrono::steady_clock::now();
  // The platform's notes on stderr are not the benchmark's output.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  fs::current_path(here);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/fv-startup-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  const std::vector<std::string> env = {
      "QT_QPA_PLATFORM=offscreen", "FOLIVANT_QUIT_WHEN_SHOWN=1",
      "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
      "FOLIVANT_REGISTRY_DIR=" + (root / "registry").string()};
  fs::create_directories(root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(root / "registry");

  int fresh = 0;
  auto freshFolder = [&] {
    const fs::path folder = root / ("data" + std::to_string(++fresh));
    fs::create_directories(folder);
    return folder;
  };
  std::vector<double> program, bare, form;
  bool failed = false;
  // One start of each first, so all find their libraries in the page cache;
  // then they alternate, so all see the same load.
  for (int i = -1; i < kRuns && !failed; ++i) {
    const double p = RunOnce(FOLIVANT_PROGRAM, freshFolder(), env);
    const double b = RunOnce(FOLIVANT_BARE_WINDOW, freshFolder(), env);
    const double f = RunOnce(FOLIVANT_FORM_WINDOW, freshFolder(), env);
    if (p < 0 || b < 0 || f < 0) failed = true;
    if (i >= 0) {
      program.push_back(p);
      bare.push_back(b);
      form.push_back(f);
    }
  }
  fs::remove_all(root);
  if (failed) {
    std::fprintf(stderr, "a start did not end with code 0\n");
    return 1;
  }
  const double mp = Median(program), mb = Median(bare), mf = Median(form);
  std::printf("start-up to the main window, median of %d starts (offscreen)\n", kRuns);
  std::printf("  folivant     %8.1f ms\n", mp);
  std::printf("  bare window  %8.1f ms\n", mb);
  std::printf("  ratio        %8.2f (goal: at most 1.50)\n", mp / mb);
  std::printf("  form alone   %8.1f ms (the main window's form only; folivant %.2f of it)\n", mf, mp / mf);
  return 0;
}
