// "cab32.dll" ("Cab"): reads cabinet files; compressing gives 32803.
#include <archive.h>

#include "platform/ArchiveBackend.h"

namespace platform {

std::unique_ptr<ArchiverModule> MakeCabStandIn() {
  ArcStandInProfile p;
  p.prefix = "Cab";
  // Verbs here carry a leading dash; "-a" is mapped to Compress though no writeFormat is set
  // below.
  p.verbs = {{"-a", ArcOp::Compress}, {"-x", ArcOp::Extract}, {"-t", ArcOp::Test}};
  p.onSwitch = [](const std::string& sw, ArcCommand& cmd) {
    // Only the exact switch "-j" extracts flat.
    if (sw == "-j") cmd.flat = true;
  };
  p.readFormats = {ARCHIVE_FORMAT_CAB};
  return MakeArchiverStandIn(std::move(p));
}

}  // namespace platform
