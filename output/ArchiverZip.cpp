// TZip: "unzip32.dll" ("UnZip") for extraction and test, and "zip32j.dll"
// for compression, loaded at the first compression and never retried after a
// failed load. Its switches are part of its command lines; a compress line
// begins with "!", which sends it to the compression library.
#include "output/ArchiverFacade.h"
#include "output/Archivers.h"

using namespace archiver_lines;
using namespace platform;

// The unzip library serves extraction, testing, searches and memory calls.
TZip::TZip(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 2;
  LoadDll("unzip32.dll", "UnZip");
}

// Only the compression library is freed here. The base destructor then closes the archive and
// frees the unzip library.
TZip::~TZip() {
  if (zipDllHandle) FreeArchiverLibrary(zipDllHandle);
}

// This runs at most once per wrapper: a failed load sets Failed, and no retry happens. If the
// library loads without a "Zip" entry, the state is still Loaded while zip stays empty, so
// compression answers -1.
void TZip::LoadZipDll() {
  if (zipDllState != ZipDll::NotTried) return;
  zipDllHandle = LoadArchiverLibrary("zip32j.dll");
  if (!zipDllHandle) {
    zipDllState = ZipDll::Failed;
    return;
  }
  zipDllState = ZipDll::Loaded;
  zip = GetArchiverProc<ArcMainFn>(zipDllHandle, "Zip");
  zipConfigDialog = GetArchiverProc<ArcConfigDialogFn>(zipDllHandle, "ZipConfigDialog");
  zipSetOwnerWindowEx = GetArchiverProc<ArcSetOwnerWindowExFn>(zipDllHandle, "ZipSetOwnerWindowEx");
  if (zipSetOwnerWindowEx) zipSetOwnerWindowEx(MessageWindow(), nullptr);
}

// With no password the piece is empty; otherwise it is one quoted -P switch.
std::string TZip::PasswordPiece() const {
  const std::string& pw = Opt().password;
  return pw.empty() ? std::string() : " \"-P" + pw + " \"";
}

// In update mode "-u" opens the line with no blank before it. The "!" routes the line through
// Execute to the compression library, which strips it and trims.
std::string TZip::MakeCompressCommand(const std::string& fileList) {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, o.updateMode, "-u");
  Flag(s, o.allAttributes, " -S");
  Flag(s, !o.showDialog, " -q");
  Flag(s, o.ignoreFolders, " -D -j");
  Flag(s, o.recurseFolders, " -r");
  Text(s, " -", o.method);
  s += PasswordPiece();
  Quoted(s, "-b", o.workFolder);
  Text(s, " -t", o.sinceDate);
  Text(s, " -tt", o.beforeDate);
  Extra(s, o.extraSwitches);
  return "!" + s + ArchiveFolderFiles(fileList);
}

// The command is "-u" in update mode and "-x" otherwise. Hiding the dialog adds " --i" before "
// -q".
std::string TZip::MakeExtractCommand(const std::string& fileList) {
  const TArchiveOptions& o = Opt();
  std::string s = o.updateMode ? "-u" : "-x";
  s += o.showDialog ? " -q" : " --i -q";
  Flag(s, o.ignoreFolders, " -j");
  Flag(s, o.noConfirm, " -o");
  s += PasswordPiece();
  Extra(s, o.extraSwitches);
  return Trim(s + ArchiveFolderFiles(fileList));
}

// Answers 0 when unzip's main entry is missing.
int TZip::TestArchive(const std::string& fileList) {
  if (!entries.main) return 0;
  const TArchiveOptions& o = Opt();
  std::string s = "-t";
  s += o.showDialog ? " -q" : " --i -q";
  Flag(s, o.ignoreFolders, " -j");
  s += PasswordPiece();
  Extra(s, o.extraSwitches);
  return Execute(Trim(s + ArchiveFolderFiles(fileList)));
}

// Lines without "!" go to the unzip library. For example, `!-u -r "a.zip" *.txt` reaches the "Zip"
// entry as `-u -r "a.zip" *.txt`.
int TZip::Execute(const std::string& commandLine) {
  if (commandLine.empty() || commandLine[0] != '!') return TCustomArchiver::Execute(commandLine);
  CloseArchive();
  LoadZipDll();
  if (!zip) return -1;
  return RunMain(zip, Trim(commandLine.substr(1)));
}

// The compression library is checked before the line is built, so a missing library gives -1.
int TZip::Compress(const std::string& fileList) {
  LoadZipDll();
  if (!zip) return -1;
  return Execute(MakeCompressCommand(fileList));
}

// Needs the compression library's "Zip" entry, answering -1 without it, then follows the base path
// through CompressMem.
int TZip::CompressToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                           std::time_t time, std::uint16_t attribute) {
  LoadZipDll();
  if (!zip) return -1;
  return TCustomArchiver::CompressToMemory(fileList, buffer, size, time, attribute);
}

// Both extraction calls answer -1 without unzip's main entry.
int TZip::Extract(const std::string& fileList) {
  if (!entries.main) return -1;
  return TCustomArchiver::Extract(fileList);
}

int TZip::ExtractToMemory(const std::string& fileList, unsigned char* buffer, std::uint32_t& size,
                          std::time_t* time, std::uint16_t* attribute) {
  if (!entries.main) return -1;
  return TCustomArchiver::ExtractToMemory(fileList, buffer, size, time, attribute);
}

// Mode 2 opens the compression library's dialog, loading that library if needed. Other modes use
// unzip's dialog. Returns false when the entry is absent.
bool TZip::ConfigDialog(int mode, std::string& optionsText) {
  if (mode != 2) return TCustomArchiver::ConfigDialog(mode, optionsText);
  LoadZipDll();
  return zipConfigDialog && RunConfigDialog(zipConfigDialog, mode, optionsText);
}
