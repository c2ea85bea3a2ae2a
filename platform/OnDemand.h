// Libraries loaded at their first use instead of at every start. A file
// such as CurlOnDemand.cpp defines each function of a library that the
// program calls, under the library's own name; the program is not linked
// with the library, and the first call loads it.
#pragma once
#include <dlfcn.h>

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

}  // namespace platform
