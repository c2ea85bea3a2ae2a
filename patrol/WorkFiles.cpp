/*
 * Builds the paths of the patrol's work files under workDir. Fetched pages go in "01" and
 * converted title pages in "02F", each name first cleaned by deleteFileNameString and then turned
 * into an on-disk name by platform::DiskFileName. Pre-format and tag rules paths are handed to
 * their own helpers.
 */
#include "patrol/WorkFiles.h"

#include <cstdint>
#include <cstdio>

#include "core/Globals.h"
#include "core/Helpers.h"
#include "patrol/DateMacros.h"
#include "platform/DiskName.h"
#include "platform/Hash.h"
#include "platform/FileIo.h"
#include "titles/PreFormatText.h"
#include "titles/TitleRecord.h"

namespace {
std::string PageFileIn01(std::string_view name) {
  std::string base = deleteFileNameString(name);
  // A page named "temp" would be the fetch's own temporary file, which the
  // next fetch overwrites; "~" never survives the cleaning, so "temp~" is no
  // other page's name.
  if (base == "temp") base += "~";
  return platform::JoinPath(FetchedPageFolder(), platform::DiskFileName(base, ".htm"));
}
}  // namespace

std::string FetchedPageFolder() { return platform::JoinPath(workDir, "01"); }

std::string TempPagePath() { return platform::JoinPath(FetchedPageFolder(), "temp.htm"); }

std::string TitlePagePath(std::string_view titleName) { return PageFileIn01(titleName); }

std::string LinkPagePath(std::string_view linkUrl) { return PageFileIn01(linkUrl); }

std::string OtherLinkPagePath(std::string_view linkUrl, int n) {
  const std::uint32_t hash = platform::Fnv1a32(linkUrl);
  char mark[32];
  // The format has a "-%d" only when n is above 0; otherwise the extra argument is ignored. For
  // example a hash 0x1a2b3c4d with n 2 gives "~1a2b3c4d-2", and with n 0 gives "~1a2b3c4d".
  std::snprintf(mark, sizeof mark, n > 0 ? "~%08x-%d" : "~%08x", static_cast<unsigned>(hash), n);
  return platform::JoinPath(FetchedPageFolder(), platform::DiskFileName(deleteFileNameString(linkUrl) + mark, ".htm"));
}

bool IsBinaryPageFile(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  // Only the part after the last '/' is tested, or the whole path when it has no '/', so folder
  // names never make a page count as binary.
  return IsBinaryUrl(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PreFormatPath(const std::string& titleName, int linkIndex) {
  return PreFormatPagePath(titleName, linkIndex);
}

std::string ConvertedPagePath(const std::string& titleName) {
  return platform::JoinPath(platform::JoinPath(workDir, "02F"),
                            platform::DiskFileName(deleteFileNameString(titleName), ".txt"));
}

std::string TagRulesPath(const std::string& titleName, int linkIndex) {
  // A title "News" with linkIndex 3 reads the rules of "News3"; linkIndex -1 reads those of "News"
  // itself.
  return TagRuleFilePath(linkIndex < 0 ? titleName : titleName + std::to_string(linkIndex));
}
