#include "patrol/PatrolState.h"

#include <algorithm>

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
