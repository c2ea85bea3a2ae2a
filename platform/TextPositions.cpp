/*
 * Stores a text's hash and list position in the flat table, first doubling it (to at least 64
 * slots) and re-placing every entry when one more would fill it past half.
 */
#include "platform/TextPositions.h"

#include <algorithm>

namespace platform {

void TextPositions::Place(std::size_t hash, std::size_t position) {
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{0, kEmpty});
    used_ = 0;
    for (const Slot& s : old)
      if (s.position != kEmpty) Place(s.hash, s.position);
  }
  // Sizes are always powers of two, so the mask wraps the linear probe.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].position != kEmpty) i = (i + 1) & mask;
  slots_[i] = Slot{hash, position};
  ++used_;
}

}  // namespace platform
