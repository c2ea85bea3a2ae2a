// Libraries loaded at their first use instead of at every start. A file
// such as CurlOnDemand.cpp defines each function of a library that the
// program calls, under the library's own name; the program is not linked
// with the library, and the first call loads it.
#pragma once
#include <dlfcn.h>

#include <string>

namespace platform {

// Opens the shared library by its soname; nullptr, said on stderr, when it
// cannot be opened.
void* OpenLibrary(const char* soname);

// The library's own function, or nullptr when the library or the function
// is missing.
template <class F>
F LibraryFunction(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// A module of the program (a shared object built with it): looked for beside
// the program, then where the build put it (builtPath); its function named
// symbol, or nullptr with why, line by line, appended to errors. A module
// once opened stays loaded.
void* ModuleFunction(const char* fileName, const char* builtPath, const char* symbol,
                     std::string& errors);

}  // namespace platform
