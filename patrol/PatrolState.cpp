#include "patrol/PatrolState.h"

#include <algorithm>

#include "patrol/WorkFiles.h"

const std::string& PatrolState::LinkPageFile(const std::string& url) {
  if (const auto known = linkPageFiles.find(url); known != linkPageFiles.end()) return known->second;
  std::string path = LinkPagePath(url);
  for (int n = 0; linkPageOwners.count(path); ++n) path = OtherLinkPagePath(url, n);
  linkPageOwners.emplace(path, url);
  return linkPageFiles.emplace(url, std::move(path)).first->second;
}

void PatrolState::WithdrawPageUpdates(const std::string& path) {
  if (const auto keys = pageUpdateKeys.find(path); keys != pageUpdateKeys.end()) fetcher.WithdrawUpdates(keys->second);
}

int PatrolState::countCheckedWeb() const {
  return static_cast<int>(std::count(webChecked.begin(), webChecked.end(), true));
}

int PatrolState::countCheckedFiles() const {
  return static_cast<int>(std::count(fileChecked.begin(), fileChecked.end(), true));
}

PatrolStages& Stages() {
  static PatrolStages stages;
  return stages;
}
