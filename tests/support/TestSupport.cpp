/*
 * Provides temporary folders, whole-file reading and writing, and scopes that set process-wide
 * state for one test and restore it in their destructors. WorkDirScope covers the program's work
 * folder and debug flag; LocaleScope covers the C library locale together with LOCPATH. Locales
 * are built with localedef into one temporary folder shared by the whole process, so a later scope
 * for the same name reuses the one already built.
 */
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
  // mkdtemp replaces the six X's in place and creates the folder, so tmpl holds the real name
  // afterwards.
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

namespace {

// The folder of the locales made for this process, kept until it ends.
const std::string& LocaleFolder() {
  static TempDir folder;
  return folder.path();
}

}  // namespace

LocaleScope::LocaleScope(const std::string& name, int category)
    : category_(category), old_(std::setlocale(category, nullptr)) {
  if (const char* was = std::getenv("LOCPATH")) {
    hadLocPath_ = true;
    oldLocPath_ = was;
  }
  const std::string folder = LocaleFolder();
  // For "de_DE.UTF-8" the part before the dot, de_DE, becomes the localedef input and UTF-8 its
  // charmap; a name without a dot is never set and ok() stays false.
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return;
  if (!std::filesystem::exists(folder + "/" + name)) {
    // A charmap that is not ASCII-compatible (SHIFT_JIS) draws a warning
    // and a non-zero status, yet the locale is made.
    const std::string command = "localedef -i '" + name.substr(0, dot) + "' -f '" + name.substr(dot + 1) + "' '" +
                                folder + "/" + name + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return;
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  // The exit status of localedef is not checked; only this setlocale result decides ok().
  ok_ = std::setlocale(category_, name.c_str()) != nullptr;
}

LocaleScope::~LocaleScope() {
  std::setlocale(category_, old_.c_str());
  if (hadLocPath_) ::setenv("LOCPATH", oldLocPath_.c_str(), 1);
  else ::unsetenv("LOCPATH");
}

}  // namespace testing_support
