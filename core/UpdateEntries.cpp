/*
 * Keeps a list of tab-separated entries and a lazily built index from each key, the text before
 * the first tab, to the position of its first entry. LearnPlaces builds the index on a Find when
 * placesKnown_ is false, and Add and Delete keep it current while it is known. Assignment, Clear
 * and a key-changing Replace call Forget(). Find uses the index only for keys without a tab;
 * entriesRead_ counts the entries read by both the index build and the scan.
 */
#include "core/UpdateEntries.h"

UpdateEntryList& UpdateEntryList::operator=(const UpdateEntryList& other) {
  if (this != &other) {
    list_ = other.list_;
    // Forget() is called instead of taking the other list's index.
    Forget();
  }
  return *this;
}

UpdateEntryList& UpdateEntryList::operator=(platform::StringList lines) {
  list_ = std::move(lines);
  Forget();
  return *this;
}

std::string_view UpdateEntryList::KeyOf(std::string_view entry) { return entry.substr(0, entry.find('\t')); }

void UpdateEntryList::Clear() {
  list_.Clear();
  Forget();
}

void UpdateEntryList::Add(std::string entry) {
  // try_emplace keeps an existing place, so a duplicate key stays mapped to its first entry; the
  // new position is Count() before the append.
  if (placesKnown_) places_.try_emplace(std::string(KeyOf(entry)), list_.Count());
  list_.Add(std::move(entry));
}

void UpdateEntryList::Delete(std::size_t index) {
  const std::string key(KeyOf(list_[index]));
  list_.Delete(index);
  if (!placesKnown_) return;
  const auto found = places_.find(key);
  // The index entry itself changes only when the deleted entry was its key's first; deleting a
  // later duplicate only shifts positions.
  const bool first = found != places_.end() && found->second == index;
  // Places after the removed entry shift down by one: deleting index 2 turns a place 5 into 4.
  for (auto& place : places_)
    if (place.second > index) --place.second;
  if (!first) return;
  // The key's next entry, if any, is its first one now.
  places_.erase(found);
  for (std::size_t i = index; i < list_.Count(); ++i)
    if (KeyOf(list_[i]) == key) {
      places_.emplace(key, i);
      break;
    }
}

void UpdateEntryList::Replace(std::size_t index, std::string entry) {
  // An entry of another key changes which entry is first for two keys: the
  // places are learnt anew at the next look-up.
  if (placesKnown_ && KeyOf(entry) != KeyOf(list_[index])) Forget();
  list_[index] = std::move(entry);
}

void UpdateEntryList::LearnPlaces() const {
  places_.clear();
  places_.reserve(list_.Count());
  for (std::size_t i = 0; i < list_.Count(); ++i) places_.try_emplace(std::string(KeyOf(list_[i])), i);
  entriesRead_ += list_.Count();
  placesKnown_ = true;
}

long UpdateEntryList::ReadFor(std::string_view key) const {
  for (std::size_t i = 0; i < list_.Count(); ++i) {
    const std::string_view e(list_[i]);
    ++entriesRead_;
    // The key must be followed by a tab or the end, so the key "ab" does not match an entry
    // "abc\t...".
    if (e.size() >= key.size() && e.substr(0, key.size()) == key && (e.size() == key.size() || e[key.size()] == '\t'))
      return static_cast<long>(i);
  }
  return -1;
}

long UpdateEntryList::Find(std::string_view key) const {
  // Index keys stop at the first tab, so a key that holds one cannot be in the index and is
  // searched entry by entry.
  if (key.find('\t') != std::string_view::npos) return ReadFor(key);
  if (!placesKnown_) LearnPlaces();
  const auto found = places_.find(key);
  return found == places_.end() ? -1 : static_cast<long>(found->second);
}
