#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Globals.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "fvtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

std::string Fixture(const std::string& name) { return std::string(FOLIVANT_FIXTURES) + "/" + name; }

WorkDirScope::WorkDirScope(const std::string& dir, bool debug)
    : oldDir_(workDir), oldDebug_(debugMode) {
  workDir = dir;
  debugMode = debug;
}

WorkDirScope::~WorkDirScope() {
  workDir = oldDir_;
  debugMode = oldDebug_;
}

}  // namespace testing_support
