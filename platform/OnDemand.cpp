#include "platform/OnDemand.h"

#include <cstdio>

namespace platform {

void* OpenLibrary(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) std::fprintf(stderr, "%s could not be loaded: %s\n", soname, dlerror());
  return library;
}

}  // namespace platform
