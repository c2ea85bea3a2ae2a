#include "patrol/PatrolState.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "patrol/WorkFiles.h"

namespace {

// The page file of each link address met since the program started, and the
// address that holds each such file, for the folder "01" they are in; and, by
// page file, the address a title's page was fetched from with the address its
// links were read from. They outlive the patrol dialog as the pages do.
struct LinkPageNames {
  std::string folder;
  std::unordered_map<std::string, std::string> files, owners;
  std::unordered_map<std::string, std::pair<std::string, std::string>> bases;
};

LinkPageNames& NamesIn(const std::string& folder) {
  static LinkPageNames names;
  if (names.folder != folder) names = LinkPageNames{folder, {}, {}, {}};
  return names;
}

}  // namespace

std::string PatrolState::LinkPageFile(const std::string& url) {
  LinkPageNames& names = NamesIn(FetchedPageFolder());
  if (const auto known = names.files.find(url); known != names.files.end()) return known->second;
  std::string path = LinkPagePath(url);
  for (int n = 0; names.owners.count(path); ++n) path = OtherLinkPagePath(url, n);
  names.owners.emplace(path, url);
  return names.files.emplace(url, std::move(path)).first->second;
}

void RememberPageBase(const std::string& pagePath, const std::string& address, const std::string& base) {
  auto& bases = NamesIn(FetchedPageFolder()).bases;
  if (base == address) bases.erase(pagePath);
  else bases[pagePath] = {address, base};
}

std::string StoredPageBase(const std::string& pagePath, const std::string& address) {
  const auto& bases = NamesIn(FetchedPageFolder()).bases;
  const auto found = bases.find(pagePath);
  return found != bases.end() && found->second.first == address ? found->second.second : address;
}

void PatrolState::WithdrawPageUpdates(const std::string& path) {
  if (const auto keys = pageUpdateKeys.find(path); keys != pageUpdateKeys.end()) fetcher.WithdrawUpdates(keys->second);
}

int RowMarks::Counted(const std::vector<bool>& marks) {
  return static_cast<int>(std::count(marks.begin(), marks.end(), true));
}

int PatrolState::countCheckedWeb() const { return webChecked.Checked(); }

int PatrolState::countCheckedFiles() const { return fileChecked.Checked(); }

PatrolStages& Stages() {
  static PatrolStages stages;
  return stages;
}
