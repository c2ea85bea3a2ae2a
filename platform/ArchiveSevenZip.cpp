// "7-zip32.dll" ("SevenZip"): ZIP under "-tzip", 7z otherwise; reads both.
#include <archive.h>

#include "platform/ArchiveBackend.h"
#include "platform/Sjis.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeSevenZipStandIn() {
  ArcStandInProfile p;
  p.prefix = "SevenZip";
  p.verbs = {{"a", ArcOp::Compress}, {"u", ArcOp::Compress}, {"x", ArcOp::Extract},
             {"e", ArcOp::Extract},  {"t", ArcOp::Test}};
  p.flatVerbs = {"e"};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    // Switches are lowered here (ASCII letters only), so "-TZIP" and "-P" count as well.
    const std::string s = SjisToLowerAscii(sw);
    if (s == "-tzip") cmd.zip = true;
    // Prefix test: any switch beginning "-p", such as "-psecret", sets password.
    if (s.rfind("-p", 0) == 0) cmd.password = true;
  };
  p.readFormats = {ARCHIVE_FORMAT_ZIP, ARCHIVE_FORMAT_7ZIP};
  // Zip only after "-tzip"; any other type switch, such as "-ttar", still writes 7z.
  p.writeFormat = [](const ArcCommand& cmd) { return cmd.zip ? ArcWriteFormat::Zip : ArcWriteFormat::SevenZip; };
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
