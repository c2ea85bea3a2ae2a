// Positions of texts that a list keeps, found by the hash of the text in one
// flat table (open addressing, at most half full): a look-up reads one run of
// places and compares a text only where the hash matches. For sets of many
// thousands of texts, where a node-based map spends its time on cache misses.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

class TextPositions {
 public:
  // True when same(position) holds for a stored position of a text with
  // text's hash (same compares the list's text there with text).
  template <class Same>
  bool Find(std::string_view text, Same&& same) const {
    if (slots_.empty()) return false;
    const std::size_t hash = Hash(text), mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].position != kEmpty; i = (i + 1) & mask)
      if (slots_[i].hash == hash && same(slots_[i].position)) return true;
    return false;
  }
  void Add(std::string_view text, std::size_t position) { Place(Hash(text), position); }
  void Clear() {
    slots_.clear();
    used_ = 0;
  }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  struct Slot {
    std::size_t hash, position;
  };
  static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  void Place(std::size_t hash, std::size_t position);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace platform
