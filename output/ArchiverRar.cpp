// TRar: "unrar32.dll" ("Unrar"); it does not compress.
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 5 is the kind KindByExtension gives ".rar".
TRar::TRar(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 5;
  LoadDll("unrar32.dll", "Unrar");
}

std::string TRar::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, !o.showDialog, " -y");
  Flag(s, o.updateMode, " -u");
  Flag(s, o.noConfirm, " -o");
  // Recursion adds two switches together.
  Flag(s, o.recurseFolders, " -s -r");
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// The compress line is empty, and both compress calls answer kArcErrorNotSupported without
// reaching the library.
std::string TRar::MakeCompressCommand(const std::string&) { return ""; }
int TRar::Compress(const std::string&) { return platform::kArcErrorNotSupported; }
int TRar::CompressToMemory(const std::string&, unsigned char*, std::uint32_t&, std::time_t, std::uint16_t) {
  return platform::kArcErrorNotSupported;
}

// ignoreFolders picks the command: "-e" extracts without folders, "-x" with them.
std::string TRar::MakeExtractCommand(const std::string& fileList) {
  return Trim((Opt().ignoreFolders ? "-e " : "-x ") + GetOptionString() + ArchiveFolderFiles(fileList));
}

int TRar::TestArchive(const std::string& fileList) {
  return Execute(Trim("-t " + GetOptionString() + ArchiveFolderFiles(fileList)));
}
