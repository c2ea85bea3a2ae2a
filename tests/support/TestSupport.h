// Helpers shared by the tests.
#pragma once
#include <string>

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

}  // namespace testing_support
