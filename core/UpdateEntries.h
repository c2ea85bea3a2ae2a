// The update-check entries ("key TAB date TAB check time"), in the order
// they are stored, with the place of each key's first entry kept beside
// them: a patrol looks its pages up by key instead of reading the list from
// its start for each. Every change goes through this class, so the places
// stay in step with the list; the list itself is what it would be without
// them, line for line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/StringList.h"

class UpdateEntryList {
 public:
  UpdateEntryList() = default;
  UpdateEntryList(const UpdateEntryList& other) : list_(other.list_) {}
  UpdateEntryList& operator=(const UpdateEntryList& other);
  UpdateEntryList& operator=(platform::StringList lines);

  // The list as stored.
  const platform::StringList& List() const { return list_; }
  std::size_t Count() const { return list_.Count(); }
  bool Empty() const { return list_.Empty(); }
  const std::string& operator[](std::size_t i) const { return list_[i]; }
  const std::vector<std::string>& Lines() const { return list_.Lines(); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  bool operator==(const platform::StringList& lines) const { return list_ == lines; }

  void Clear();
  void Add(std::string entry);
  void Delete(std::size_t index);
  // Puts entry in place of the one at index.
  void Replace(std::size_t index, std::string entry);
  // The place of the first entry whose key (its text before the first TAB,
  // or all of it) is key; -1 when none.
  long Find(std::string_view key) const;

  // Entries read by Find since the list was made: its first look-up reads
  // each once to learn the places, later ones none.
  std::size_t EntriesRead() const { return entriesRead_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Places = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;
  static std::string_view KeyOf(std::string_view entry);
  void Forget() {
    places_.clear();
    placesKnown_ = false;
  }
  void LearnPlaces() const;
  // A key that holds a TAB is not an entry's key, but an entry can begin
  // with it: such a key is looked for by reading the list.
  long ReadFor(std::string_view key) const;

  platform::StringList list_;
  mutable Places places_;
  mutable bool placesKnown_ = false;
  mutable std::size_t entriesRead_ = 0;
};
