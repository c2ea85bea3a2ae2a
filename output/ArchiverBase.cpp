// TCustomArchiver: one archiver library, its entries and the base command lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "output/ArchiverFacade.h"
#include "output/Archivers.h"
#include "platform/ArchiveBackend.h"

using namespace platform;

namespace archiver_lines {

// Every helper appends a piece that begins with a blank, so the pieces join directly. Callers Trim
// the result to drop the leading blank.
void Flag(std::string& s, bool on, const char* piece) {
  if (on) s += piece;
}
// The piece and the value join with no blank between them. For example, " -jm" and "7" give "
// -jm7". An empty value adds nothing.
void Text(std::string& s, const char* piece, const std::string& value) {
  if (!value.empty()) s += piece + value;
}
// The switch and the value share one pair of quotes, so a value with blanks stays one argument.
// For example, "-w" and "C:\my tmp" give ` "-wC:\my tmp"`.
void Quoted(std::string& s, const char* sw, const std::string& value) {
  if (!value.empty()) s += " \"" + std::string(sw) + value + "\"";
}
// The piece is repeated once before each item. An empty list adds nothing.
void Each(std::string& s, const char* piece, const StringList& list) {
  for (const std::string& item : list) s += piece + item;
}
void Extra(std::string& s, const std::string& extra) {
  if (!extra.empty()) s += " " + extra;
}
std::string Trim(const std::string& s) {
  // Blanks and control characters are below 0x40, never a trail byte.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace archiver_lines

// Without an owner, parentWindow keeps its default. TArchiver::SetArchiverType later overwrites
// parentWindow and sets options.
TCustomArchiver::TCustomArchiver(TArchiver* owner) : archiver(owner) {
  if (owner) parentWindow = owner->parentWindow;
}

// The archive handle is closed before the library is freed, because the close entry lives in that
// library.
TCustomArchiver::~TCustomArchiver() {
  CloseArchive();
  if (dllHandle) FreeArchiverLibrary(dllHandle);
}

// With no option record attached, one static default record is used, so the option-string builders
// need no null check.
const TArchiveOptions& TCustomArchiver::Opt() const {
  static const TArchiveOptions defaults;
  return options ? *options : defaults;
}

// This is the owner's hidden window, whose progress messages TArchiver::WndProc answers. It is
// null without an owner.
ArcWindow TCustomArchiver::MessageWindow() const { return archiver ? archiver->windowHandle : nullptr; }

// Each entry name is the prefix plus a suffix; for example, "Unlha" gives "UnlhaGetVersion". The
// main command entry is the bare prefix. Entries the library lacks stay empty, and every wrapper
// method checks an entry before calling it.
void TCustomArchiver::LoadDll(const std::string& libraryName, const std::string& prefix) {
  dllHandle = LoadArchiverLibrary(libraryName);
  if (!dllHandle) return;
  Entries& e = entries;
  e.getVersion = GetArchiverProc<ArcGetVersionFn>(dllHandle, prefix + "GetVersion");
  e.checkArchive = GetArchiverProc<ArcCheckArchiveFn>(dllHandle, prefix + "CheckArchive");
  e.getRunning = GetArchiverProc<ArcGetFlagFn>(dllHandle, prefix + "GetRunning");
  e.main = GetArchiverProc<ArcMainFn>(dllHandle, prefix);
  e.queryFunctionList = GetArchiverProc<ArcQueryFunctionListFn>(dllHandle, prefix + "QueryFunctionList");
  e.getBackGroundMode = GetArchiverProc<ArcGetFlagFn>(dllHandle, prefix + "GetBackGroundMode");
  e.setBackGroundMode = GetArchiverProc<ArcSetFlagFn>(dllHandle, prefix + "SetBackGroundMode");
  e.getCursorMode = GetArchiverProc<ArcGetFlagFn>(dllHandle, prefix + "GetCursorMode");
  e.setCursorMode = GetArchiverProc<ArcSetFlagFn>(dllHandle, prefix + "SetCursorMode");
  e.getCursorInterval = GetArchiverProc<ArcGetCursorIntervalFn>(dllHandle, prefix + "GetCursorInterval");
  e.setCursorInterval = GetArchiverProc<ArcSetCursorIntervalFn>(dllHandle, prefix + "SetCursorInterval");
  e.getFileCount = GetArchiverProc<ArcGetFileCountFn>(dllHandle, prefix + "GetFileCount");
  e.extractMem = GetArchiverProc<ArcExtractMemFn>(dllHandle, prefix + "ExtractMem");
  e.compressMem = GetArchiverProc<ArcCompressMemFn>(dllHandle, prefix + "CompressMem");
  e.configDialog = GetArchiverProc<ArcConfigDialogFn>(dllHandle, prefix + "ConfigDialog");
  e.openArchive = GetArchiverProc<ArcOpenArchiveFn>(dllHandle, prefix + "OpenArchive");
  e.closeArchive = GetArchiverProc<ArcCloseArchiveFn>(dllHandle, prefix + "CloseArchive");
  e.findFirst = GetArchiverProc<ArcFindFirstFn>(dllHandle, prefix + "FindFirst");
  e.findNext = GetArchiverProc<ArcFindNextFn>(dllHandle, prefix + "FindNext");
  e.setOwnerWindowEx = GetArchiverProc<ArcSetOwnerWindowExFn>(dllHandle, prefix + "SetOwnerWindowEx");
  // Once the lookups are done, the library is pointed at the message window and its cursor mode is
  // set to 0.
  if (e.setOwnerWindowEx) e.setOwnerWindowEx(MessageWindow(), nullptr);
  if (e.setCursorMode) e.setCursorMode(0);
}

// Looks up a raw entry by its exact name in the loaded library's table. Returns null without a
// library or when the name is absent.
const std::any* TCustomArchiver::GetProc(const std::string& name) {
  if (!dllHandle) return nullptr;
  auto it = dllHandle->entries.find(name);
  return it == dllHandle->entries.end() ? nullptr : &it->second;
}

// A missing entry gives 0 or false here, so a caller cannot tell a missing entry from a real zero
// answer.
std::uint16_t TCustomArchiver::GetVersion() { return entries.getVersion ? entries.getVersion() : 0; }
bool TCustomArchiver::GetRunning() { return entries.getRunning && entries.getRunning() != 0; }
bool TCustomArchiver::GetBackGroundMode() { return entries.getBackGroundMode && entries.getBackGroundMode() != 0; }
bool TCustomArchiver::SetBackGroundMode(bool on) {
  return entries.setBackGroundMode && entries.setBackGroundMode(on ? 1 : 0) != 0;
}
bool TCustomArchiver::GetCursorMode() { return entries.getCursorMode && entries.getCursorMode() != 0; }
bool TCustomArchiver::SetCursorMode(bool on) { return entries.setCursorMode && entries.setCursorMode(on ? 1 : 0) != 0; }
std::uint16_t TCustomArchiver::GetCursorInterval() {
  return entries.getCursorInterval ? entries.getCursorInterval() : 0;
}
bool TCustomArchiver::SetCursorInterval(std::uint16_t interval) {
  return entries.setCursorInterval && entries.setCursorInterval(interval) != 0;
}
bool TCustomArchiver::QueryFunctionList(int function) {
  return entries.queryFunctionList && entries.queryFunctionList(function) != 0;
}
// The count is taken by archive name, not through the open handle.
int TCustomArchiver::GetFileCount() { return entries.getFileCount ? entries.getFileCount(fileName.c_str()) : 0; }

std::string TCustomArchiver::GetOptionString() { return ""; }

// Builds the tail shared by most lines. For example, fileName "a.lzh", baseFolder "C:\w" and
// fileList "*.txt" give ` "a.lzh" "C:\w\" *.txt`. A folder already ending in a "\" character gets
// no second one. The file list is appended unquoted, as given.
std::string TCustomArchiver::ArchiveFolderFiles(const std::string& fileList) const {
  std::string s = " \"" + fileName + "\"";
  if (!baseFolder.empty())
    s += " \"" + baseFolder + (EndsWithSjisChar(baseFolder, '\\') ? "" : "\\") + "\"";
  if (!fileList.empty()) s += " " + fileList;
  return s;
}

// The base lines are not trimmed.
std::string TCustomArchiver::MakeCompressCommand(const std::string& fileList) {
  return "a " + GetOptionString() + ArchiveFolderFiles(fileList);
}

std::string TCustomArchiver::MakeExtractCommand(const std::string& fileList) {
  return "e " + GetOptionString() + ArchiveFolderFiles(fileList);
}

// Renaming closes the handle of the previously opened archive first.
void TCustomArchiver::SetFileName(const std::string& path) {
  if (archiveHandle != 0) CloseArchive();
  fileName = path;
}

// The library writes its messages into an outputSize-byte buffer. The last byte is forced to NUL,
// so output ends inside the buffer even when the library fills it. outputSize must be nonzero,
// because back() is written.
int TCustomArchiver::RunMain(const std::function<ArcMainFn>& entry, const std::string& commandLine) {
  std::vector<char> buffer(outputSize, '\0');
  const int r = entry(parentWindow, commandLine.c_str(), buffer.data(), outputSize);
  buffer.back() = '\0';
  output = buffer.data();
  return r;
}

// Any open archive handle is closed first, so a command never runs during an open search. Returns
// -1 without a main entry.
int TCustomArchiver::Execute(const std::string& commandLine) {
  CloseArchive();
  if (!entries.main) return -1;
  return RunMain(entries.main, commandLine);
}

// The name and mode are stored even without an open entry, so BeginSearch can reopen with them
// later. The library signals failure with a zero handle.
bool TCustomArchiver::OpenArchive(const std::string& path, int mode) {
  SetFileName(path);
  openMode = mode;
  if (!entries.openArchive) return false;
  archiveHandle = entries.openArchive(parentWindow, fileName.c_str(), static_cast<std::uint32_t>(mode));
  return archiveHandle != 0;
}

// Calling this again, or with nothing open, does nothing, because a zero handle means no archive
// is open.
void TCustomArchiver::CloseArchive() {
  if (!entries.closeArchive || archiveHandle == 0) return;
  entries.closeArchive(archiveHandle);
  archiveHandle = 0;
}

// entryInfo is zeroed first, so after any failure it holds zeros. The library reports a found
// entry with 0.
bool TCustomArchiver::FindFirst(const std::string& wildcard) {
  std::memset(&entryInfo, 0, sizeof entryInfo);
  if (!entries.findFirst || archiveHandle == 0) return false;
  return entries.findFirst(archiveHandle, wildcard.c_str(), &entryInfo) == 0;
}

bool TCustomArchiver::FindNext() {
  std::memset(&entryInfo, 0, sizeof entryInfo);
  if (!entries.findNext || archiveHandle == 0) return false;
  return entries.findNext(archiveHandle, &entryInfo) == 0;
}

// The archive is reopened and the first match fetched at once. searchState 1 means a fetched entry
// is waiting, -1 means there is none, and 0 means NextSearch goes on with FindNext.
void TCustomArchiver::BeginSearch(const std::string& wildcard) {
  CloseArchive();
  searchState = 0;
  if (fileName.empty()) {
    searchState = -1;
    return;
  }
  OpenArchive(fileName, openMode);
  searchState = FindFirst(wildcard) ? 1 : -1;
}

// Example with two matching entries: BeginSearch sets the state to 1. The first NextSearch returns
// true without a library call, the second returns true through FindNext, and the third returns
// false.
bool TCustomArchiver::NextSearch() {
  if (searchState == 1) {
    searchState = 0;
    return true;
  }
  if (searchState == -1) {
    searchState = 0;
    return false;
  }
  return FindNext();
}

bool TCustomArchiver::ConfigDialog(int mode, std::string& optionsText) {
  if (!entries.configDialog) return false;
  return RunConfigDialog(entries.configDialog, mode, optionsText);
}

// The buffer holds the text plus its NUL, but never fewer than 520 bytes. A 600-character text
// gives 601; a 10-character text gives 520.
std::size_t TCustomArchiver::ConfigDialogBufferSize(std::size_t textLength) {
  return std::max<std::size_t>(textLength + 1, 520);
}

// The text is copied into a zeroed buffer, so it is NUL-terminated. The dialog edits it in place,
// and the text is read back up to the first NUL. The result is true only when the dialog returns
// 1.
bool TCustomArchiver::RunConfigDialog(const std::function<ArcConfigDialogFn>& entry, int mode,
                                      std::string& optionsText) {
  std::vector<char> buffer(ConfigDialogBufferSize(optionsText.size()), '\0');
  std::memcpy(buffer.data(), optionsText.data(), optionsText.size());
  const int r = entry(parentWindow, buffer.data(), mode);
  buffer.back() = '\0';
  optionsText = buffer.data();
  return r == 1;
}

// Both calls go through the virtual Make...Command and Execute, so each subclass's line and any
// Execute override apply.
int TCustomArchiver::Compress(const std::string& fileList) { return Execute(MakeCompressCommand(fileList)); }
int TCustomArchiver::Extract(const std::string& fileList) { return Execute(MakeExtractCommand(fileList)); }

int TCustomArchiver::CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                                      std::time_t time, std::uint16_t attribute) {
  return CompressMem(MakeCompressCommand(fileList), buffer, size, time, attribute);
}

int TCustomArchiver::ExtractToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                                     std::time_t* time, std::uint16_t* attribute) {
  return ExtractMem(MakeExtractCommand(fileList), buffer, size, time, attribute);
}

// The check works on the path, not on an open handle; any handle is closed first.
bool TCustomArchiver::CheckArchive(const std::string& path, int mode) {
  CloseArchive();
  return entries.checkArchive && entries.checkArchive(path.c_str(), mode) != 0;
}

// size is in/out: the capacity on entry, the byte count the library reports on return. It is
// zeroed before the call, so a library that writes nothing leaves 0.
int TCustomArchiver::ExtractMem(const std::string& commandLine, unsigned char* buffer, std::uint32_t& size,
                                std::time_t* time, std::uint16_t* attribute) {
  CloseArchive();
  if (!entries.extractMem) return -1;
  const std::uint32_t capacity = size;
  size = 0;
  return entries.extractMem(parentWindow, commandLine.c_str(), buffer, capacity, time, attribute, &size);
}

// size carries the data length in and the library's reported size out. A time of 0 passes no time
// pointer at all.
int TCustomArchiver::CompressMem(const std::string& commandLine, const unsigned char* buffer, std::uint32_t& size,
                                 std::time_t time, std::uint16_t attribute) {
  CloseArchive();
  if (!entries.compressMem) return -1;
  const std::uint32_t dataSize = size;
  size = 0;
  return entries.compressMem(parentWindow, commandLine.c_str(), buffer, dataSize, time == 0 ? nullptr : &time,
                             &attribute, &size);
}

// The base test does nothing and answers 0; wrappers with a test command override it.
int TCustomArchiver::TestArchive(const std::string&) { return 0; }
