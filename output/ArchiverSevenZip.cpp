// T7Zip: "7-zip32.dll" ("SevenZip"); in ZIP mode its lines ask for ZIP.
#include "output/Archivers.h"
#include "platform/Sjis.h"

using namespace archiver_lines;

// archiverKind stays 10 even when TArchiver::SetArchiverType sets zipMode for a ZIP archive.
T7Zip::T7Zip(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 10;
  LoadDll("7-zip32.dll", "SevenZip");
}

// In ZIP mode " -tzip" comes first. Each exclusion gets its own " -x!" switch.
std::string T7Zip::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, zipMode, " -tzip");
  Flag(s, !o.showDialog, " -hide");
  Flag(s, o.noConfirm, " -aoa -y");
  Flag(s, o.recurseFolders, " -r0");
  Text(s, " -m", o.method);
  Quoted(s, "-w", o.workFolder);
  Quoted(s, "-p", o.password);
  Each(s, " -x!", o.excludeList);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

// Update mode uses "u", and a plain add uses "a". A plain add also gets " -ms=off" unless the
// options already hold "-tzip" or "-ms=off", the extra switches included. SjisFind searches by
// character, so a trail byte cannot match.
std::string T7Zip::MakeCompressCommand(const std::string& fileList) {
  std::string s = (Opt().updateMode ? "u " : "a ") + GetOptionString();
  if (!Opt().updateMode && platform::SjisFind(s, "-tzip") == std::string::npos &&
      platform::SjisFind(s, "-ms=off") == std::string::npos)
    s += " -ms=off";
  return Trim(s + ArchiveFolderFiles(fileList));
}

// ignoreFolders picks "e" over "x".
std::string T7Zip::MakeExtractCommand(const std::string& fileList) {
  return Trim((Opt().ignoreFolders ? "e " : "x ") + GetOptionString() + ArchiveFolderFiles(fileList));
}

int T7Zip::TestArchive(const std::string& fileList) {
  return Execute(Trim("t " + GetOptionString() + ArchiveFolderFiles(fileList)));
}
