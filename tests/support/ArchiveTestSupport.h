// Helpers for the archiver tests: running the independent tools, and a fake
// archiver library that records its calls.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ArchiverLibrary.h"

namespace testing_support {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// The tools run in a UTF-8 locale whatever the tests were started under, so
// they read and print the names in the archives as the tests expect them.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen(("export LC_ALL=C.UTF-8; " + command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A path or word for the shell, in single quotes.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Forgets the libraries a test added or hid when it ends.
struct ArchiverLibraryScope {
  ArchiverLibraryScope() { platform::ResetArchiverLibraries(); }
  ~ArchiverLibraryScope() { platform::ResetArchiverLibraries(); }
};

// What a fake library saw; shared by every instance the factory makes.
struct FakeArchiverCalls {
  std::vector<std::string> log;           // one line per call
  std::vector<bool> nullTexts;            // per main call: was the line a null pointer
  int mainResult = 0;
  std::string mainOutput = "done";
  std::uint32_t lastOutputSize = 0;
  platform::ArcWindow ownerWindow = nullptr;
  int checkResult = 1;
  std::string dialogAnswer;               // written into the dialog buffer when not empty
  std::uint32_t memCapacity = 0;
  bool memTimeWasNull = false;
  int findFirstResult = 0;
  int findNextResult = -1;
};

// A library with every entry of the contract under the prefix; the names in
// `without` (suffixes, "" for the main entry) are left out.
inline platform::ArchiverModuleFactory FakeArchiverLibrary(std::shared_ptr<FakeArchiverCalls> c,
                                                           const std::string& prefix,
                                                           std::vector<std::string> without = {}) {
  using namespace platform;
  return [c, prefix, without] {
    auto m = std::make_unique<ArchiverModule>();
    auto has = [&](const std::string& s) {
      for (const auto& w : without)
        if (w == s) return false;
      return true;
    };
    if (has(""))
      m->Add<ArcMainFn>(prefix, [c](ArcWindow, const char* line, char* out, std::uint32_t size) {
        c->nullTexts.push_back(line == nullptr);
        c->log.push_back(std::string("main|") + (line ? line : ""));
        c->lastOutputSize = size;
        if (out && size) std::snprintf(out, size, "%s", c->mainOutput.c_str());
        return c->mainResult;
      });
    if (has("GetVersion")) m->Add<ArcGetVersionFn>(prefix + "GetVersion", [] { return std::uint16_t{123}; });
    if (has("CheckArchive"))
      m->Add<ArcCheckArchiveFn>(prefix + "CheckArchive", [c](const char* f, int mode) {
        c->log.push_back(std::string("check|") + f + "|" + std::to_string(mode));
        return c->checkResult;
      });
    if (has("SetOwnerWindowEx"))
      m->Add<ArcSetOwnerWindowExFn>(prefix + "SetOwnerWindowEx", [c](ArcWindow w, void* cb) {
        c->ownerWindow = w;
        c->log.push_back(cb ? "owner|callback" : "owner");
        return 1;
      });
    if (has("SetCursorMode"))
      m->Add<ArcSetFlagFn>(prefix + "SetCursorMode", [c](int on) {
        c->log.push_back("cursor|" + std::to_string(on));
        return 1;
      });
    if (has("GetFileCount"))
      m->Add<ArcGetFileCountFn>(prefix + "GetFileCount", [c](const char* f) {
        c->log.push_back(std::string("count|") + f);
        return 7;
      });
    if (has("ConfigDialog"))
      m->Add<ArcConfigDialogFn>(prefix + "ConfigDialog", [c](ArcWindow, char* buf, int mode) {
        c->log.push_back(std::string("dialog|") + buf + "|" + std::to_string(mode));
        if (!c->dialogAnswer.empty()) std::memcpy(buf, c->dialogAnswer.c_str(), c->dialogAnswer.size() + 1);
        return 1;
      });
    if (has("ExtractMem"))
      m->Add<ArcExtractMemFn>(prefix + "ExtractMem", [c](ArcWindow, const char* line, unsigned char*, std::uint32_t cap,
                                                         std::time_t*, std::uint16_t*, std::uint32_t*) {
        c->log.push_back(std::string("extractmem|") + line);
        c->memCapacity = cap;
        return 0;
      });
    if (has("CompressMem"))
      m->Add<ArcCompressMemFn>(prefix + "CompressMem",
                               [c](ArcWindow, const char* line, const unsigned char*, std::uint32_t size,
                                   const std::time_t* t, const std::uint16_t*, std::uint32_t*) {
                                 c->log.push_back(std::string("compressmem|") + line);
                                 c->memCapacity = size;
                                 c->memTimeWasNull = t == nullptr;
                                 return 0;
                               });
    if (has("OpenArchive"))
      m->Add<ArcOpenArchiveFn>(prefix + "OpenArchive", [c](ArcWindow, const char* f, std::uint32_t mode) {
        c->log.push_back(std::string("open|") + f + "|" + std::to_string(mode));
        return ArcHandle{42};
      });
    if (has("CloseArchive"))
      m->Add<ArcCloseArchiveFn>(prefix + "CloseArchive", [c](ArcHandle h) {
        c->log.push_back("close|" + std::to_string(h));
        return 0;
      });
    if (has("FindFirst"))
      m->Add<ArcFindFirstFn>(prefix + "FindFirst", [c](ArcHandle h, const char* w, ArcEntryInfo* info) {
        c->log.push_back(std::string("first|") + w);
        std::snprintf(info->fileName, sizeof info->fileName, "one.txt");
        return c->findFirstResult;
      });
    if (has("FindNext"))
      m->Add<ArcFindNextFn>(prefix + "FindNext", [c](ArcHandle, ArcEntryInfo*) {
        c->log.push_back("next");
        return c->findNextResult;
      });
    return m;
  };
}

}  // namespace testing_support
