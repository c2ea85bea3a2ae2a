#include "platform/ArchiverLibrary.h"

#include <set>
#include <vector>

#include "platform/ArchiveBackend.h"
#include "platform/Sjis.h"

namespace platform {

struct ArchiverWindowRec {
  ArcWindowProc proc;
};

namespace {

std::set<ArcWindow>& LiveWindows() {
  static std::set<ArcWindow> windows;
  return windows;
}

std::string Lower(const std::string& s) { return SjisToLowerAscii(s); }

struct Registry {
  std::map<std::string, ArchiverModuleFactory> added;  // lower-case file name
  std::set<std::string> hidden;
  std::map<std::string, int> attempts;
  std::set<ArchiverModule*> loaded;
};

Registry& Libraries() {
  static Registry r;
  return r;
}

// The stand-ins on libarchive, by lower-case file name. The absent kinds
// ("unarj32j.dll", "Bga32.dll", "UnGCA32.dll", "Yz1.dll") are no formats of
// libarchive and have none.
ArchiverModuleFactory StandIn(const std::string& lowerName) {
  static const std::map<std::string, ArchiverModuleFactory> standIns = {
      {"7-zip32.dll", MakeSevenZipStandIn}, {"zip32j.dll", MakeZipStandIn},
      {"unzip32.dll", MakeUnzipStandIn},    {"tar32.dll", MakeTarStandIn},
      {"unlha32.dll", MakeLhaStandIn},      {"cab32.dll", MakeCabStandIn},
      {"unrar32.dll", MakeRarStandIn},
  };
  auto it = standIns.find(lowerName);
  return it == standIns.end() ? ArchiverModuleFactory{} : it->second;
}

}  // namespace

ArcWindow CreateArchiverWindow(ArcWindowProc proc) {
  auto* w = new ArchiverWindowRec{std::move(proc)};
  LiveWindows().insert(w);
  return w;
}

void DestroyArchiverWindow(ArcWindow window) {
  // Erase returns 0 for a pointer not in the set, so a second destroy deletes nothing.
  if (!window || !LiveWindows().erase(window)) return;
  delete window;
}

std::intptr_t SendArchiverMessage(ArcWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!window || !LiveWindows().count(window) || !window->proc) return 0;
  return window->proc(message, wParam, lParam);
}

unsigned RegisterArchiverMessage(const std::string& name) {
  static std::map<std::string, unsigned> numbers;
  // An existing name keeps its number; a new one gets 0xC000 plus the count before it is added, so
  // the first name is 0xC000 and the second 0xC001.
  auto [it, added] = numbers.emplace(Lower(name), 0xC000u + static_cast<unsigned>(numbers.size()));
  return it->second;
}

ArchiverModule* LoadArchiverLibrary(const std::string& fileName) {
  Registry& r = Libraries();
  const std::string key = Lower(fileName);
  // Counted before the hidden check, so hidden and unknown names count too.
  ++r.attempts[key];
  if (r.hidden.count(key)) return nullptr;
  ArchiverModuleFactory factory;
  if (auto it = r.added.find(key); it != r.added.end())
    factory = it->second;
  else
    factory = StandIn(key);
  if (!factory) return nullptr;
  std::unique_ptr<ArchiverModule> module = factory();
  if (!module) return nullptr;
  // The loaded set now holds the module; FreeArchiverLibrary deletes it once it is found there.
  ArchiverModule* m = module.release();
  r.loaded.insert(m);
  return m;
}

void FreeArchiverLibrary(ArchiverModule* module) {
  if (!module || !Libraries().loaded.erase(module)) return;
  delete module;
}

bool HasArchiverProc(ArchiverModule* module, const std::string& name) {
  // Checks the name only; GetArchiverProc can still return empty when the type differs.
  return module && module->entries.count(name) > 0;
}

void SetArchiverLibrary(const std::string& fileName, ArchiverModuleFactory factory) {
  Registry& r = Libraries();
  if (factory)
    r.added[Lower(fileName)] = std::move(factory);
  else
    r.added.erase(Lower(fileName));
}

void HideArchiverLibrary(const std::string& fileName, bool hidden) {
  Registry& r = Libraries();
  if (hidden)
    r.hidden.insert(Lower(fileName));
  else
    r.hidden.erase(Lower(fileName));
}

void ResetArchiverLibraries() {
  Registry& r = Libraries();
  r.added.clear();
  r.hidden.clear();
  // Loaded modules are kept, so LoadedArchiverLibraries still counts them.
  r.attempts.clear();
}

int ArchiverLoadAttempts(const std::string& fileName) {
  auto& a = Libraries().attempts;
  auto it = a.find(Lower(fileName));
  return it == a.end() ? 0 : it->second;
}

int LoadedArchiverLibraries() { return static_cast<int>(Libraries().loaded.size()); }

}  // namespace platform
