// The archiver wrappers: the option record shared by all of them, the base
// class that loads one archiver library, resolves its entries, builds command
// lines and runs them, and the ten format wrappers (one source file each).
// Wrappers report through integers and never show a message: a missing
// library or entry gives -1 for commands and memory entries, 0 or false for
// the others; a library's own result is passed on unchanged (0 = success).
// Paths and command lines are CP932 texts.
#pragma once
#include <any>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/ArchiverLibrary.h"
#include "platform/StringList.h"

class TArchiver;

// Read, never changed, by the wrappers; nothing in the program changes the
// defaults.
struct TArchiveOptions {
  bool allAttributes = true;
  bool showDialog = false;
  bool ignoreFolders = false;
  bool updateMode = true;
  bool noConfirm = true;
  bool recurseFolders = true;
  std::string workFolder;
  std::string method;
  std::string password;
  std::string sinceDate;
  std::string beforeDate;
  platform::StringList excludeList;
  std::string extraSwitches;
};

class TCustomArchiver {
 public:
  explicit TCustomArchiver(TArchiver* owner);
  virtual ~TCustomArchiver();
  TCustomArchiver(const TCustomArchiver&) = delete;
  TCustomArchiver& operator=(const TCustomArchiver&) = delete;

  virtual void LoadDll(const std::string& libraryName, const std::string& prefix);
  virtual std::uint16_t GetVersion();
  virtual bool GetRunning();
  virtual std::string GetOptionString();
  virtual std::string MakeCompressCommand(const std::string& fileList);
  virtual std::string MakeExtractCommand(const std::string& fileList);
  virtual void SetFileName(const std::string& path);
  virtual int GetFileCount();
  virtual bool GetBackGroundMode();
  virtual bool SetBackGroundMode(bool on);
  virtual bool GetCursorMode();
  virtual bool SetCursorMode(bool on);
  virtual std::uint16_t GetCursorInterval();
  virtual bool SetCursorInterval(std::uint16_t interval);
  virtual bool FindFirst(const std::string& wildcard);
  virtual bool FindNext();
  // The library's entry of that name (prefix included); null when missing.
  virtual const std::any* GetProc(const std::string& name);
  virtual bool QueryFunctionList(int function);
  virtual bool ConfigDialog(int mode, std::string& optionsText);
  virtual int Execute(const std::string& commandLine);
  virtual bool OpenArchive(const std::string& path, int mode);
  virtual void CloseArchive();
  virtual void BeginSearch(const std::string& wildcard);
  virtual bool NextSearch();
  virtual int Compress(const std::string& fileList);
  virtual int CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                               std::time_t time, std::uint16_t attribute);
  virtual int Extract(const std::string& fileList);
  virtual int ExtractToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                              std::time_t* time, std::uint16_t* attribute);
  virtual bool CheckArchive(const std::string& path, int mode);
  virtual int ExtractMem(const std::string& commandLine, unsigned char* buffer, std::uint32_t& size,
                         std::time_t* time, std::uint16_t* attribute);
  virtual int CompressMem(const std::string& commandLine, const unsigned char* buffer, std::uint32_t& size,
                          std::time_t time, std::uint16_t attribute);
  virtual int TestArchive(const std::string& fileList);

  // The settings dialog's buffer: the text's length plus its zero, at least 520.
  static std::size_t ConfigDialogBufferSize(std::size_t textLength);

  TArchiver* archiver = nullptr;
  std::uint8_t archiverKind = 0;
  platform::ArchiverModule* dllHandle = nullptr;
  platform::ArcWindow parentWindow = nullptr;
  std::string fileName;
  const TArchiveOptions* options = nullptr;
  std::string baseFolder;
  platform::ArcHandle archiveHandle = 0;
  int openMode = 0;
  std::string output;
  std::uint32_t outputSize = 32768;
  int searchState = 0;
  platform::ArcEntryInfo entryInfo{};

 protected:
  // The facade's options, or the defaults for a wrapper made without one.
  const TArchiveOptions& Opt() const;
  // The facade's hidden window that receives the progress messages.
  platform::ArcWindow MessageWindow() const;
  // Runs a main entry as the base does: zero-filled buffer, text kept in output.
  int RunMain(const std::function<platform::ArcMainFn>& entry, const std::string& commandLine);
  // Runs a settings-dialog entry on a buffer of ConfigDialogBufferSize; the
  // text takes the buffer's text afterwards.
  bool RunConfigDialog(const std::function<platform::ArcConfigDialogFn>& entry, int mode, std::string& optionsText);
  // " \"archive\"", the folder part (when baseFolder is set) and the file list.
  std::string ArchiveFolderFiles(const std::string& fileList) const;

  struct Entries {
    std::function<platform::ArcGetVersionFn> getVersion;
    std::function<platform::ArcCheckArchiveFn> checkArchive;
    std::function<platform::ArcGetFlagFn> getRunning;
    std::function<platform::ArcMainFn> main;
    std::function<platform::ArcQueryFunctionListFn> queryFunctionList;
    std::function<platform::ArcGetFlagFn> getBackGroundMode;
    std::function<platform::ArcSetFlagFn> setBackGroundMode;
    std::function<platform::ArcGetFlagFn> getCursorMode;
    std::function<platform::ArcSetFlagFn> setCursorMode;
    std::function<platform::ArcGetCursorIntervalFn> getCursorInterval;
    std::function<platform::ArcSetCursorIntervalFn> setCursorInterval;
    std::function<platform::ArcGetFileCountFn> getFileCount;
    std::function<platform::ArcExtractMemFn> extractMem;
    std::function<platform::ArcCompressMemFn> compressMem;
    std::function<platform::ArcConfigDialogFn> configDialog;
    std::function<platform::ArcOpenArchiveFn> openArchive;
    std::function<platform::ArcCloseArchiveFn> closeArchive;
    std::function<platform::ArcFindFirstFn> findFirst;
    std::function<platform::ArcFindNextFn> findNext;
    std::function<platform::ArcSetOwnerWindowExFn> setOwnerWindowEx;
  } entries;
};

// Pieces of option strings and command lines.
namespace archiver_lines {
// Appends piece when on.
void Flag(std::string& s, bool on, const char* piece);
// Appends piece and value when the value is not empty (" -jm" + method).
void Text(std::string& s, const char* piece, const std::string& value);
// Appends a blank, a double quote, the switch, the value and a double quote.
void Quoted(std::string& s, const char* sw, const std::string& value);
// Appends piece + item for each item, in list order.
void Each(std::string& s, const char* piece, const platform::StringList& list);
// Appends a blank and the extra switches when they are not empty.
void Extra(std::string& s, const std::string& extra);
// Without leading and trailing blanks and control characters.
std::string Trim(const std::string& s);
}  // namespace archiver_lines

// 1: "unlha32.dll"
class TLha : public TCustomArchiver {
 public:
  explicit TLha(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
};

// 2: "unzip32.dll", and "zip32j.dll" for compression (loaded at the first
// compression, at most once).
class TZip : public TCustomArchiver {
 public:
  explicit TZip(TArchiver* owner);
  ~TZip() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  bool ConfigDialog(int mode, std::string& optionsText) override;
  int Execute(const std::string& commandLine) override;
  int Compress(const std::string& fileList) override;
  int CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size, std::time_t time,
                       std::uint16_t attribute) override;
  int Extract(const std::string& fileList) override;
  int ExtractToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size, std::time_t* time,
                      std::uint16_t* attribute) override;
  int TestArchive(const std::string& fileList) override;

  enum class ZipDll { NotTried, Loaded, Failed };
  ZipDll zipDllState = ZipDll::NotTried;
  platform::ArchiverModule* zipDllHandle = nullptr;
  std::function<platform::ArcMainFn> zip;
  std::function<platform::ArcConfigDialogFn> zipConfigDialog;
  std::function<platform::ArcSetOwnerWindowExFn> zipSetOwnerWindowEx;

 private:
  void LoadZipDll();
  std::string PasswordPiece() const;
};

// 3: "cab32.dll"
class TCab : public TCustomArchiver {
 public:
  explicit TCab(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
};

// 4: "tar32.dll"
class TTar : public TCustomArchiver {
 public:
  explicit TTar(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
};

// 5: "unrar32.dll" (no compression: 32803)
class TRar : public TCustomArchiver {
 public:
  explicit TRar(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  int Compress(const std::string& fileList) override;
  int CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size, std::time_t time,
                       std::uint16_t attribute) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
};

// 6: "unarj32j.dll" (no compression: 32803)
class TArj : public TCustomArchiver {
 public:
  explicit TArj(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  int Compress(const std::string& fileList) override;
  int CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size, std::time_t time,
                       std::uint16_t attribute) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
};

// 7: "Bga32.dll"
class TBga : public TCustomArchiver {
 public:
  explicit TBga(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
};

// 8: "UnGCA32.dll"
class TGca : public TCustomArchiver {
 public:
  explicit TGca(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
};

// 9: "Yz1.dll"
class TYz1 : public TCustomArchiver {
 public:
  explicit TYz1(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
};

// 10: "7-zip32.dll"; in ZIP mode it writes ZIP archives.
class T7Zip : public TCustomArchiver {
 public:
  explicit T7Zip(TArchiver* owner);
  std::string GetOptionString() override;
  std::string MakeCompressCommand(const std::string& fileList) override;
  std::string MakeExtractCommand(const std::string& fileList) override;
  int TestArchive(const std::string& fileList) override;
  bool zipMode = false;
};
