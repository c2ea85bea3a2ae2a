// "zip32j.dll" ("Zip", compression only) and "unzip32.dll" ("UnZip",
// extraction and test) for ZIP archives.
#include <archive.h>

#include "platform/ArchiveBackend.h"
#include "platform/Sjis.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeZipStandIn() {
  ArcStandInProfile p;
  p.prefix = "Zip";
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    if (sw.rfind("-P", 0) == 0) cmd.password = true;
    if (sw == "-j") cmd.flat = true;
  };
  // The caller escapes brackets in names as "\[" and "\]".
  p.fileItem = [](const std::string& item) {
    return SjisReplaceAll(SjisReplaceAll(item, "\\[", "["), "\\]", "]");
  };
  p.writeFormat = [](const ArcCommand&) { return ArcWriteFormat::Zip; };
  return MakeArchiverStandIn(std::move(p));
}

std::unique_ptr<ArchiverModule> MakeUnzipStandIn() {
  ArcStandInProfile p;
  p.prefix = "UnZip";
  p.verbs = {{"-x", ArcOp::Extract}, {"-u", ArcOp::Extract}, {"-t", ArcOp::Test}};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    if (sw.rfind("-P", 0) == 0) cmd.password = true;
    if (sw == "-j") cmd.flat = true;
  };
  p.readFormats = {ARCHIVE_FORMAT_ZIP};
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
