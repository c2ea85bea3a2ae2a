// Linked into every program of a build with FOLIVANT_ASAN.
//
// The sanitizers' default options: LeakSanitizer reads the suppressions of
// leaks that only third-party libraries make from the file the build names;
// an undefined behaviour ends the program with its stack, as an
// AddressSanitizer finding does. Options set in the environment come after
// these and win.
//
// The Chromium code inside Qt WebEngine frees some objects with a sized
// delete whose size is not that of the object it made. AddressSanitizer has
// no suppression for that report, so the sized delete is taken over here:
// called from inside libQt6WebEngineCore it frees without the size, from
// anywhere else it goes on to AddressSanitizer's own, which checks it.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <new>

#define FV_EXPORT extern "C" __attribute__((visibility("default"), used))

FV_EXPORT const char* __lsan_default_options() { return "suppressions='" FOLIVANT_LSAN_SUPPRESSIONS "'"; }

FV_EXPORT const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

struct CodeRange {
  std::uintptr_t begin = 0, end = 0;
};

int FindWebEngineCore(dl_phdr_info* info, std::size_t, void* data) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6WebEngineCore.so")) return 0;
  auto* range = static_cast<CodeRange*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr, to = from + ph.p_memsz;
    if (!range->begin || from < range->begin) range->begin = from;
    if (to > range->end) range->end = to;
  }
  return 1;
}

// The library is linked, not opened later: it is there before anything is freed.
bool InWebEngineCore(const void* address) {
  static const CodeRange range = [] {
    CodeRange r;
    dl_iterate_phdr(&FindWebEngineCore, &r);
    return r;
  }();
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  return a >= range.begin && a < range.end;
}

using SizedDelete = void (*)(void*, std::size_t) noexcept;

}  // namespace

void operator delete(void* p, std::size_t size) noexcept {
  if (InWebEngineCore(__builtin_return_address(0))) {
    ::operator delete(p);
    return;
  }
  static const auto next = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
  next(p, size);
}
