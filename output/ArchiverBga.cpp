// TBga: "Bga32.dll" ("Bga").
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 7 is the kind KindByExtension gives ".gza" and ".bza".
TBga::TBga(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 7;
  LoadDll("Bga32.dll", "Bga");
}

// Unlike TArj and TCab, allAttributes on adds " -a". The method joins " -l" directly; for example,
// "2" gives " -l2".
std::string TBga::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, !o.showDialog, " -i");
  Flag(s, o.updateMode, " -n");
  Flag(s, o.noConfirm, " -o");
  Flag(s, o.ignoreFolders, " -j");
  Flag(s, o.recurseFolders, " -r");
  Flag(s, o.allAttributes, " -a");
  Text(s, " -l", o.method);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

std::string TBga::MakeCompressCommand(const std::string& fileList) {
  return Trim("a " + GetOptionString() + ArchiveFolderFiles(fileList));
}

std::string TBga::MakeExtractCommand(const std::string& fileList) {
  return Trim("x " + GetOptionString() + ArchiveFolderFiles(fileList));
}

// The test command is "t" with the same options and archive tail as extraction.
int TBga::TestArchive(const std::string& fileList) {
  return Execute(Trim("t " + GetOptionString() + ArchiveFolderFiles(fileList)));
}
