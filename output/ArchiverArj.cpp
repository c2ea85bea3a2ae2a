// TArj: "unarj32j.dll" ("Unarj"); it does not compress.
#include "output/Archivers.h"

using namespace archiver_lines;

// archiverKind 6 is the number TArchiver::SetArchiverType and KindByExtension use for ".arj". If
// the library fails to load, LoadDll looks up no entries, so the base methods answer 0, false or
// -1.
TArj::TArj(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 6;
  LoadDll("unarj32j.dll", "Unarj");
}

std::string TArj::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  // Hiding the dialog adds two switches at once. allAttributes works the other way round: leaving
  // it off adds " -a-".
  Flag(s, !o.showDialog, " -i- -hm");
  Flag(s, o.updateMode, " -f+");
  Flag(s, o.noConfirm, " -y+ -ha+");
  Flag(s, o.ignoreFolders, " -hj+");
  Flag(s, o.recurseFolders, " -p1");
  Flag(s, !o.allAttributes, " -a-");
  // Text adds nothing for an empty date, so an unset date leaves no "-o" or "-ob" switch on the
  // line.
  Text(s, " -o", o.sinceDate);
  Text(s, " -ob", o.beforeDate);
  Each(s, " -x", o.excludeList);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// The compress line is empty, and Compress and CompressToMemory answer kArcErrorNotSupported
// without building any line.
std::string TArj::MakeCompressCommand(const std::string&) { return ""; }
int TArj::Compress(const std::string&) { return platform::kArcErrorNotSupported; }
int TArj::CompressToMemory(const std::string&, unsigned char*, std::uint32_t&, std::time_t, std::uint16_t) {
  return platform::kArcErrorNotSupported;
}

// Example: fileName "a.arj", no base folder, fileList "x.txt", showDialog and allAttributes off,
// other options unset. The result is `x -i- -hm -a- "a.arj" x.txt`.
std::string TArj::MakeExtractCommand(const std::string& fileList) {
  return Trim("x " + GetOptionString() + ArchiveFolderFiles(fileList));
}

int TArj::TestArchive(const std::string& fileList) {
  return Execute(Trim("t " + GetOptionString() + ArchiveFolderFiles(fileList)));
}
