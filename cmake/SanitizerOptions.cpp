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

#include <atomic>
#include <cstring>
#include <new>

#define FV_EXPORT extern "C" __attribute__((visibility("default"), used))

FV_EXPORT const char* __lsan_default_options() { return "suppressions='" FOLIVANT_LSAN_SUPPRESSIONS "'"; }

FV_EXPORT const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

// True for a code address inside libQt6WebEngineCore. The library comes in
// with the browser module at the first browser fetch, long after the start
// (and never goes), so it is looked up by the object that holds the address:
// _dl_find_object takes no lock and does not allocate, and it sees a library
// being opened from before its constructors run. Once the library has been
// seen, only its own link map answers yes.
bool InWebEngineCore(const void* address) {
  static std::atomic<const link_map*> core{nullptr};
  dl_find_object found;
  if (_dl_find_object(const_cast<void*>(address), &found) != 0) return false;
  const link_map* map = found.dlfo_link_map;
  const link_map* known = core.load(std::memory_order_acquire);
  if (known) return map == known;
  if (!map || !map->l_name || !std::strstr(map->l_name, "/libQt6WebEngineCore.so")) return false;
  core.store(map, std::memory_order_release);
  return true;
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
