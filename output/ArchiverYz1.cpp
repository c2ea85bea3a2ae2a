// TYz1: "Yz1.dll" ("Yz1"). No test line: TestArchive answers 0.
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 9 is the kind KindByExtension gives ".yz1".
TYz1::TYz1(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 9;
  LoadDll("Yz1.dll", "Yz1");
}

// Three switches appear when their option is off: " -i1" without the dialog, " -c1" outside update
// mode, and " -r0" without recursion.
std::string TYz1::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, !o.showDialog, " -i1");
  Flag(s, !o.updateMode, " -c1");
  Flag(s, o.noConfirm, " -y1");
  Flag(s, o.ignoreFolders, " -x0");
  Flag(s, !o.recurseFolders, " -r0");
  Quoted(s, "-p", o.password);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// The compress command is "c" and extraction is "x".
std::string TYz1::MakeCompressCommand(const std::string& fileList) {
  return Trim("c " + GetOptionString() + ArchiveFolderFiles(fileList));
}

std::string TYz1::MakeExtractCommand(const std::string& fileList) {
  return Trim("x " + GetOptionString() + ArchiveFolderFiles(fileList));
}
