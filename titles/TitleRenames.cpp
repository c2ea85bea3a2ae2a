/*
 * Keeps the patrol selections in step with renamed titles. FollowTitleRenames compares two lists
 * slot by slot and passes each changed slot to FollowTitleRename. That function checks whether
 * another title still has the old name, then rewrites the four selection strings in AppState
 * through RenameInSelection.
 */
#include "titles/TitleRenames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "titles/TitleRecord.h"

std::string RenameInSelection(const std::string& selection, const std::string& from, const std::string& to,
                              bool oldNameKept) {
  std::vector<std::string> items;
  // Splitting gives one more item than there are TABs: "2\ta\tb\t" gives "2", "a", "b", "".
  for (std::size_t start = 0;;) {
    const std::size_t tab = selection.find('\t', start);
    items.push_back(selection.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // A count item that IsNumberString rejects leaves the selection unchanged.
  if (!IsNumberString(items.front())) return selection;
  const auto begin = items.begin() + 1;
  if (std::find(begin, items.end(), from) == items.end()) return selection;
  const bool toSelected = std::find(begin, items.end(), to) != items.end();
  if (oldNameKept) {
    if (toSelected) return selection;
    // Before a final empty item (a selection ending in a TAB).
    items.insert(items.back().empty() && items.size() > 1 ? items.end() - 1 : items.end(), to);
    // The count grows by one: "2\ta\t" with `to` "b" becomes "3\ta\tb\t".
    items.front() = std::to_string(std::atoi(items.front().c_str()) + 1);
  } else if (toSelected) {
    // Both names were selected, so every copy of `from` is dropped and the count drops by that
    // many, never below 0.
    const auto removed = static_cast<int>(std::erase(items, from));
    items.front() = std::to_string(std::max(0, std::atoi(items.front().c_str()) - removed));
  } else {
    std::replace(begin, items.end(), from, to);
  }
  std::string out = items.front();
  for (auto it = items.begin() + 1; it != items.end(); ++it) out += "\t" + *it;
  return out;
}

void FollowTitleRename(const platform::StringList& titles, std::size_t index, const std::string& from) {
  if (index >= titles.Count()) return;
  const std::string to = TitleNameOf(titles[index]);
  if (to == from) return;
  bool oldNameKept = false;
  for (std::size_t i = 0; i < titles.Count() && !oldNameKept; ++i)
    oldNameKept = i != index && TitleNameOf(titles[i]) == from;
  AppState& a = App();
  for (std::string* selection : {&a.CheckedWeb, &a.CheckedFile, &a.savedCheckedWeb, &a.savedCheckedFile})
    *selection = RenameInSelection(*selection, from, to, oldNameKept);
}

void FollowTitleRenames(const platform::StringList& before, const platform::StringList& after) {
  // Only positions present in both lists are compared.
  const std::size_t count = std::min(before.Count(), after.Count());
  for (std::size_t i = 0; i < count; ++i)
    if (before[i] != after[i]) FollowTitleRename(after, i, TitleNameOf(before[i]));
}
