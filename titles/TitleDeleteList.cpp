/*
 * Implements the edits of TitleDeleteList on titleWorkList; the selection edits start at row 1 and
 * Move refuses source 0, so the first title stays fixed.
 */
#include "titles/TitleDeleteList.h"

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "titles/TitleRecord.h"

namespace {
bool IsSelected(const std::vector<bool>& selected, std::size_t row) {
  return row < selected.size() && selected[row];
}
}  // namespace

std::vector<std::string> TitleDeleteList::Names() const {
  std::vector<std::string> names;
  names.reserve(titleWorkList.Count());
  for (const std::string& record : titleWorkList) names.push_back(TitleNameOf(record));
  return names;
}

bool TitleDeleteList::DeleteSelected(const std::vector<bool>& selected) {
  bool any = false;
  for (bool s : selected) any = any || s;
  if (!any) return false;
  const std::vector<std::string> names = Names();
  // w is the current index of the record that was at row r: a deletion shifts later records down,
  // so w stays put after it. With rows 1 and 2 confirmed, both deletions remove index 1.
  std::size_t w = 1;
  for (std::size_t r = 1; r < names.size(); ++r) {
    if (IsSelected(selected, r) &&
        platform::MsgBox(names[r] + J("を削除します。"), J("削除確認"),
                         platform::MB_OKCANCEL) == platform::IDOK) {
      titleWorkList.Delete(w);
      continue;
    }
    ++w;
  }
  return true;
}

void TitleDeleteList::CopySelected(const std::vector<bool>& selected) {
  titleClipList.Clear();
  for (std::size_t r = 1; r < titleWorkList.Count(); ++r)
    if (IsSelected(selected, r)) titleClipList.Add(titleWorkList[r]);
}

void TitleDeleteList::CutSelected(const std::vector<bool>& selected) {
  titleClipList.Clear();
  const std::size_t count = titleWorkList.Count();
  std::size_t removed = 0;
  for (std::size_t r = 1; r < count; ++r) {
    if (!IsSelected(selected, r)) continue;
    // removed counts earlier cuts, so r - removed is where row r now sits; with rows 1 and 3
    // selected, index 1 and then index 2 are taken.
    titleClipList.Add(titleWorkList[r - removed]);
    titleWorkList.Delete(r - removed);
    ++removed;
  }
}

void TitleDeleteList::PasteAtSelected(const std::vector<bool>& selected) {
  for (std::size_t p = 1; p < titleWorkList.Count(); ++p) {
    if (!IsSelected(selected, p)) continue;
    // Only the first selected row counts, and the clip goes in in order at p, p+1 and so on.
    for (std::size_t k = 0; k < titleClipList.Count(); ++k) titleWorkList.Insert(p + k, titleClipList[k]);
    return;
  }
}

bool TitleDeleteList::Move(int source, int target) {
  const int count = static_cast<int>(titleWorkList.Count());
  if (source <= 0 || source >= count) return false;
  if (target < 0 || target >= count) target = count - 1;
  if (target == 0) target = 1;
  if (target == source) return false;
  std::string record = titleWorkList[static_cast<std::size_t>(source)];
  titleWorkList.Delete(static_cast<std::size_t>(source));
  // Inserting at target after the removal leaves the record at index target: with five records,
  // moving 1 to 3 gives the order 0, 2, 3, 1, 4.
  titleWorkList.Insert(static_cast<std::size_t>(target), std::move(record));
  return true;
}
