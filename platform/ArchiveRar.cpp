// "unrar32.dll" ("Unrar"): reads RAR archives; compressing gives 32803.
#include <archive.h>

#include "platform/ArchiveBackend.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeRarStandIn() {
  ArcStandInProfile p;
  p.prefix = "Unrar";
  p.verbs = {{"-a", ArcOp::Compress}, {"-x", ArcOp::Extract}, {"-e", ArcOp::Extract}, {"-t", ArcOp::Test}};
  // Of the two extract verbs only "-e" drops folder names; "-x" keeps them.
  p.flatVerbs = {"-e"};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    // A prefix test: "-p" with any password text after it, or none, marks the line as asking for a
    // password.
    if (sw.rfind("-p", 0) == 0) cmd.password = true;
  };
  p.readFormats = {ARCHIVE_FORMAT_RAR, ARCHIVE_FORMAT_RAR_V5};
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
