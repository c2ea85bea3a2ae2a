// Archiver libraries loaded by file name. Every library offers the same set of
// entries, each named by the library's prefix and a common suffix ("Unlha",
// "UnlhaGetVersion" ...); the program loads a library, looks its entries up by
// name and releases it again. Texts passed to the entries are zero-terminated
// CP932 strings, never null.
//
// The libraries here are stand-ins on libarchive (ArchiveBackend.h); tests can
// add libraries of their own under any file name and hide the stand-ins.
// While a library works it reports each entry to the window its owner gave it
// with the registered message "wm_arcextract"; an answer of 1 stops it.
#pragma once
#include <any>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

// ---- windows that receive the libraries' messages ----
struct ArchiverWindowRec;
using ArcWindow = ArchiverWindowRec*;  // opaque; null = no window
using ArcWindowProc = std::function<std::intptr_t(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)>;

// A hidden window that hands every message to proc (a window without a proc
// answers 0, as the default handler does).
ArcWindow CreateArchiverWindow(ArcWindowProc proc = {});
void DestroyArchiverWindow(ArcWindow window);
// The window's answer; 0 when the window is null or was destroyed.
std::intptr_t SendArchiverMessage(ArcWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// The same number for the same name for the life of the process (0xC000 and up).
unsigned RegisterArchiverMessage(const std::string& name);
inline constexpr const char* kArchiverProgressMessage = "wm_arcextract";

// What a stand-in passes with its progress message (lParam points at it;
// wParam is 0). Texts are CP932.
struct ArcProgressInfo {
  const char* archiveName;
  const char* entryName;
  std::uint64_t size;
};

// ---- the entries of the contract ----
using ArcHandle = std::uintptr_t;  // an archive opened for searching; 0 = none

// The 560-byte entry record that FindFirst and FindNext fill.
struct ArcEntryInfo {
  std::uint32_t originalSize;
  std::uint32_t compressedSize;
  std::uint32_t crc;
  std::uint32_t flag;
  std::uint32_t osType;
  std::uint16_t ratio;     // per mille
  std::uint16_t date;      // MS-DOS date
  std::uint16_t time;      // MS-DOS time
  char fileName[513];      // CP932
  char reserved[3];
  char attribute[8];
  char mode[8];
};
static_assert(sizeof(ArcEntryInfo) == 560);

using ArcMainFn = int(ArcWindow window, const char* commandLine, char* output, std::uint32_t outputSize);
using ArcGetVersionFn = std::uint16_t();
using ArcQueryFunctionListFn = int(int function);
using ArcCheckArchiveFn = int(const char* fileName, int mode);
using ArcGetFlagFn = int();              // GetRunning, GetBackGroundMode, GetCursorMode
using ArcSetFlagFn = int(int flag);      // SetBackGroundMode, SetCursorMode
using ArcGetCursorIntervalFn = std::uint16_t();
using ArcSetCursorIntervalFn = int(std::uint16_t interval);
using ArcGetFileCountFn = int(const char* archiveName);
using ArcExtractMemFn = int(ArcWindow window, const char* commandLine, unsigned char* buffer,
                            std::uint32_t capacity, std::time_t* time, std::uint16_t* attribute,
                            std::uint32_t* written);
using ArcCompressMemFn = int(ArcWindow window, const char* commandLine, const unsigned char* buffer,
                             std::uint32_t size, const std::time_t* time, const std::uint16_t* attribute,
                             std::uint32_t* written);
using ArcConfigDialogFn = int(ArcWindow window, char* options, int mode);
using ArcOpenArchiveFn = ArcHandle(ArcWindow window, const char* archiveName, std::uint32_t mode);
using ArcCloseArchiveFn = int(ArcHandle archive);
using ArcFindFirstFn = int(ArcHandle archive, const char* wildcard, ArcEntryInfo* info);
using ArcFindNextFn = int(ArcHandle archive, ArcEntryInfo* info);
using ArcSetOwnerWindowExFn = int(ArcWindow window, void* callback);

// Results the libraries give besides 0 (success).
inline constexpr int kArcErrorFileCrc = 0x800C;         // an entry's data is damaged
inline constexpr int kArcErrorFileOpen = 0x800D;        // a file to add cannot be read
inline constexpr int kArcErrorAlreadyExists = 0x8010;   // the archive to make exists already
inline constexpr int kArcErrorCannotWrite = 0x8013;     // the archive or an entry cannot be written
inline constexpr int kArcErrorNotArchive = 0x8019;      // not an archive this library reads
inline constexpr int kArcErrorCommandName = 0x801C;     // unknown command
inline constexpr int kArcErrorAlreadyRunning = 0x801F;  // a command is running
inline constexpr int kArcErrorUserCancel = 0x8020;      // the owner window asked to stop
inline constexpr int kArcErrorHandle = 0x8021;          // no such open archive
inline constexpr int kArcErrorNotSupported = 0x8023;    // 32803: the library does not do that
inline constexpr int kArcErrorUnsafePath = 0x802B;      // an entry's name points outside the folder
inline constexpr int kArcErrorNoFiles = 0x8031;         // no file to add

// ---- libraries ----
// One loaded library: its entries by name, each a std::function of its
// contract type.
struct ArchiverModule {
  std::map<std::string, std::any> entries;
  template <class Sig>
  void Add(const std::string& name, std::function<Sig> fn) {
    entries[name] = std::move(fn);
  }
};
using ArchiverModuleFactory = std::function<std::unique_ptr<ArchiverModule>()>;

// Loads a library by file name (letter case ignored); null when there is no
// such library or it is hidden. Each load makes a fresh instance.
ArchiverModule* LoadArchiverLibrary(const std::string& fileName);
void FreeArchiverLibrary(ArchiverModule* module);

// The entry of that exact name and contract type; empty when the library is
// null or lacks it.
template <class Sig>
std::function<Sig> GetArchiverProc(ArchiverModule* module, const std::string& name) {
  if (!module) return {};
  auto it = module->entries.find(name);
  if (it == module->entries.end()) return {};
  const auto* fn = std::any_cast<std::function<Sig>>(&it->second);
  return fn ? *fn : std::function<Sig>{};
}
// True when the library has an entry of that name, of whatever type.
bool HasArchiverProc(ArchiverModule* module, const std::string& name);

// ---- for tests ----
// Adds a library under a file name, in place of a stand-in of that name;
// an empty factory removes it again (the stand-in comes back).
void SetArchiverLibrary(const std::string& fileName, ArchiverModuleFactory factory);
// Hides a library (stand-in or added): loading it fails until it is shown again.
void HideArchiverLibrary(const std::string& fileName, bool hidden = true);
// Forgets every added and hidden library.
void ResetArchiverLibraries();
// How often a library of that name was asked for (loaded or not).
int ArchiverLoadAttempts(const std::string& fileName);
// How many libraries are loaded now.
int LoadedArchiverLibraries();

}  // namespace platform
