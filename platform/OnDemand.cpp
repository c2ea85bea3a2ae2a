/*
 * Loads shared libraries at run time and looks up functions in them. ModuleFunction tries the file
 * beside the running executable, then the built path, and appends a line to errors for each failed
 * attempt.
 */
#include "platform/OnDemand.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void* OpenLibrary(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) std::fprintf(stderr, "%s could not be loaded: %s\n", soname, dlerror());
  return library;
}

namespace {

std::string ExecutableFolder() {
  char path[4096];
  // readlink does not add a terminator, so the string is built from the returned length n; a
  // failure returns -1 and gives an empty folder.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

}  // namespace

void* ModuleFunction(const char* fileName, const char* builtPath, const char* symbol,
                     std::string& errors) {
  const std::string beside = ExecutableFolder();
  // With no executable folder, the bare file name goes to dlopen, which then searches the usual
  // library paths.
  for (const std::string& path : {beside.empty() ? std::string(fileName) : beside + "/" + fileName,
                                  std::string(builtPath)}) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      errors += std::string("\n  ") + dlerror();
      continue;
    }
    // The first candidate that both loads and holds the symbol wins; otherwise the loop moves on
    // to the built path.
    if (void* found = dlsym(module, symbol)) return found;
    errors += "\n  " + path + ": " + symbol + " not found";
  }
  return nullptr;
}

}  // namespace platform
