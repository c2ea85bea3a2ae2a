// TLha: "unlha32.dll" ("Unlha"). Its lines are not trimmed.
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 1 is the kind KindByExtension gives ".lzh", ".lhz" and ".lzs".
TLha::TLha(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 1;
  LoadDll("unlha32.dll", "Unlha");
}

// Several switches appear when their option is off: " -n1" without the dialog, " -x1" unless
// folders are ignored, and " -c1" outside update mode.
std::string TLha::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, o.allAttributes, " -a2");
  Flag(s, !o.showDialog, " -n1");
  Flag(s, !o.ignoreFolders, " -x1");
  Flag(s, !o.updateMode, " -c1");
  Flag(s, o.noConfirm, " -m1");
  Flag(s, o.recurseFolders, " -r2");
  Text(s, " -jm", o.method);
  Quoted(s, "-w", o.workFolder);
  Text(s, " -jo", o.sinceDate);
  Text(s, " -job", o.beforeDate);
  Each(s, " -jx", o.excludeList);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// Without options, the untrimmed line keeps a double blank after "a".
std::string TLha::MakeCompressCommand(const std::string& fileList) {
  return "a " + GetOptionString() + ArchiveFolderFiles(fileList);
}

std::string TLha::MakeExtractCommand(const std::string& fileList) {
  return "e " + GetOptionString() + ArchiveFolderFiles(fileList);
}

// The test line is built separately: it has fewer switches, no base folder, and is not trimmed.
// Example: showDialog off and nothing else set gives `t -n1 "a.lzh"`.
int TLha::TestArchive(const std::string& fileList) {
  const TArchiveOptions& o = Opt();
  std::string s = "t";
  Flag(s, !o.showDialog, " -n1");
  Flag(s, o.recurseFolders, " -r2");
  Quoted(s, "-w", o.workFolder);
  Extra(s, o.extraSwitches);
  s += " \"" + fileName + "\"";
  if (!fileList.empty()) s += " " + fileList;
  return Execute(s);
}
