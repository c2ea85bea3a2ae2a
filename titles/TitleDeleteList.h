// The working copy of the title list behind the title delete and reorder
// dialog TFormTitleDelete: delete, copy, cut, paste and move. Row i of the
// dialog's list always shows record i. The first title is fixed: it is never
// deleted, copied, cut or moved, and nothing is placed above it.
#pragma once
#include <string>
#include <vector>

#include "platform/StringList.h"

class TitleDeleteList {
 public:
  platform::StringList titleWorkList;  // the working copy of SeikeiList
  platform::StringList titleClipList;  // records taken by copy or cut

  // Field 1 of every record, in order.
  std::vector<std::string> Names() const;

  // selected[r] tells whether row r is selected (missing entries: not).
  // Asks "…を削除します。" (OK/Cancel, "削除確認") for each selected row after
  // the first and deletes the rows answered OK. False when no row is selected.
  bool DeleteSelected(const std::vector<bool>& selected);
  void CopySelected(const std::vector<bool>& selected);
  void CutSelected(const std::vector<bool>& selected);
  // Inserts the clipped records before the first selected row after the
  // first; the clip stays, so the same records can be pasted again.
  void PasteAtSelected(const std::vector<bool>& selected);
  // Moves record source to target (a target of 0 becomes 1; -1 or past the
  // end moves it to the end). False when nothing moved.
  bool Move(int source, int target);
};
