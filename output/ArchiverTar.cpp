// TTar: "tar32.dll" ("Tar"). No test line: TestArchive answers 0.
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 4 is the kind KindByExtension gives ".tar", ".tgz", ".gz", ".bz2", ".rpm" and other
// extensions.
TTar::TTar(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 4;
  LoadDll("tar32.dll", "Tar");
}

// The method is passed as a bare switch after a dash; for example, "z" gives " -z".
std::string TTar::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, !o.showDialog, " --display-dialog=0");
  Flag(s, o.ignoreFolders, " --use-directory=0");
  Text(s, " -", o.method);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// TTar has no test override, so TestArchive uses the base and answers 0.
std::string TTar::MakeCompressCommand(const std::string& fileList) {
  return Trim("-c " + GetOptionString() + ArchiveFolderFiles(fileList));
}

std::string TTar::MakeExtractCommand(const std::string& fileList) {
  return Trim("-x " + GetOptionString() + ArchiveFolderFiles(fileList));
}
