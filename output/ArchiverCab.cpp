// TCab: "cab32.dll" ("Cab").
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 3 is the kind KindByExtension gives ".cab".
TCab::TCab(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 3;
  LoadDll("cab32.dll", "Cab");
}

// The dates join " -ys" and " -ye" directly. Each exclusion gets its own switch; for example,
// {"*.bak","*.tmp"} gives " -ze*.bak -ze*.tmp". The work folder is quoted as "-h<folder>".
std::string TCab::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, !o.allAttributes, " -g");
  Flag(s, !o.showDialog, " -i");
  Flag(s, o.ignoreFolders, " -j");
  Flag(s, o.updateMode, " -n");
  Flag(s, o.noConfirm, " -o");
  Flag(s, o.recurseFolders, " -r");
  Text(s, " -m", o.method);
  Quoted(s, "-h", o.workFolder);
  Text(s, " -ys", o.sinceDate);
  Text(s, " -ye", o.beforeDate);
  Each(s, " -ze", o.excludeList);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// The command words carry a dash: "-a", "-x" and "-t".
std::string TCab::MakeCompressCommand(const std::string& fileList) {
  return Trim("-a " + GetOptionString() + ArchiveFolderFiles(fileList));
}

std::string TCab::MakeExtractCommand(const std::string& fileList) {
  return Trim("-x " + GetOptionString() + ArchiveFolderFiles(fileList));
}

int TCab::TestArchive(const std::string& fileList) {
  return Execute(Trim("-t " + GetOptionString() + ArchiveFolderFiles(fileList)));
}
