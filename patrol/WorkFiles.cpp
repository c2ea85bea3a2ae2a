#include "patrol/WorkFiles.h"

#include "core/Globals.h"
#include "core/Helpers.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

namespace {
std::string PageFileIn01(std::string_view name) {
  return platform::JoinPath(FetchedPageFolder(), platform::DiskFileName(deleteFileNameString(name), ".htm"));
}
}  // namespace

std::string FetchedPageFolder() { return platform::JoinPath(workDir, "01"); }

std::string TempPagePath() { return platform::JoinPath(FetchedPageFolder(), "temp.htm"); }

std::string TitlePagePath(std::string_view titleName) { return PageFileIn01(titleName); }

std::string LinkPagePath(std::string_view linkUrl) { return PageFileIn01(linkUrl); }
