// "unlha32.dll" ("Unlha"): reads LHA archives; compressing gives 32803.
#include <archive.h>

#include "platform/ArchiveBackend.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeLhaStandIn() {
  ArcStandInProfile p;
  p.prefix = "Unlha";
  // Both "e" and "x" extract; with no flatVerbs, either keeps folder names unless "-x0" is given.
  p.verbs = {{"a", ArcOp::Compress}, {"u", ArcOp::Compress}, {"e", ArcOp::Extract},
             {"x", ArcOp::Extract},  {"t", ArcOp::Test}};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    if (sw == "-x0") cmd.flat = true;
  };
  // Only LHA is read, and no writeFormat is set.
  p.readFormats = {ARCHIVE_FORMAT_LHA};
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
