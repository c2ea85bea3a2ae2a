// "tar32.dll" ("Tar"): tar and its gzip, bzip2 and compress forms and cpio,
// chosen by the archive's extension; rpm and deb packages are read only.
#include <archive.h>

#include "platform/ArchiveBackend.h"
#include "platform/FileIo.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeTarStandIn() {
  ArcStandInProfile p;
  p.prefix = "Tar";
  p.verbs = {{"-c", ArcOp::Compress}, {"-x", ArcOp::Extract}};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    if (sw == "--use-directory=0") cmd.flat = true;
  };
  p.readFormats = {ARCHIVE_FORMAT_TAR, ARCHIVE_FORMAT_CPIO, ARCHIVE_FORMAT_AR};
  p.writeFormat = [](const ArcCommand& cmd) {
    const std::string& a = cmd.archive;
    auto ends = [&](const char* ext) { return EndsWithNoCase(a, ext); };
    if (ends(".rpm") || ends(".deb")) return ArcWriteFormat::None;
    if (ends(".cpio")) return ArcWriteFormat::Cpio;
    if (ends(".tgz") || ends(".gz")) return ArcWriteFormat::TarGzip;
    if (ends(".tbz") || ends(".bz2")) return ArcWriteFormat::TarBzip2;
    if (ends(".taz") || ends(".z")) return ArcWriteFormat::TarCompress;
    return ArcWriteFormat::Tar;
  };
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
