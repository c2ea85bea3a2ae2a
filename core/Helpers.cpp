/*
 * Item-string, substring, number-string and piece-set helpers over byte strings. Items are the
 * pieces of a text between single delimiter bytes, counted from 1. The readers cut the last item
 * at a line feed, while SetAnsiStrItem splits only at delimiters. PieceSet precomputes a bitmap
 * from a set text so that PosOf-style membership tests on one- and two-byte pieces cost a bit
 * lookup. The number readers parse only what IsNumberString accepts, and return nullopt on
 * overflow.
 */
#include "core/Helpers.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

std::string SubStr(std::string_view text, int start, int length) {
  // A start of size + 1 is empty too; SubStr("abcdef", 5, 10) gives "ef".
  if (start < 1 || length < 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

// Only the last item stops at a line feed: for "a,b\nc" with ',' item 2 is "b" and item 3 is
// empty. A line feed in an earlier item stays in it.
std::string FindAnsiStrItem(std::string_view text, char delimiter, int n) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int i = 1;; ++i) {
    std::size_t d = text.find(delimiter, start);
    if (d != std::string_view::npos) {
      if (i == n) return std::string(text.substr(start, d - start));
      start = d + 1;
      continue;
    }
    if (i < n) return {};
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    return std::string(text.substr(start, end - start));
  }
}

int FindStrItem(const char* text, char* buffer, char delimiter, int n) {
  // The buffer is emptied first, so a failed lookup leaves an empty string.
  buffer[0] = '\0';
  if (!text || n < 1) return -n;
  std::string_view s(text);
  std::size_t start = 0;
  for (int i = 1;; ++i) {
    std::size_t d = s.find(delimiter, start);
    if (d != std::string_view::npos) {
      if (i == n) {
        std::size_t len = d - start;
        // 9998 bytes plus the terminator fill the 9999-byte buffer the caller must provide.
        if (len > 9998) len = 9998;
        std::memcpy(buffer, s.data() + start, len);
        buffer[len] = '\0';
        return 0;
      }
      start = d + 1;
      continue;
    }
    std::size_t lf = s.find('\n', start);
    if (i < n) return -n;
    if (lf == std::string_view::npos) return 0;  // no delimiter and no LF: empty item
    std::size_t len = lf - start;
    if (len > 9998) len = 9998;
    std::memcpy(buffer, s.data() + start, len);
    buffer[len] = '\0';
    return 0;
  }
}

// Empty items are added up to item n: setting item 4 of "a,b" to "x" gives "a,b,,x".
std::string SetAnsiStrItem(std::string_view text, std::string_view newItem, char delimiter, int n) {
  if (n < 1) return std::string(text);
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for (;;) {
    std::size_t d = text.find(delimiter, start);
    if (d == std::string_view::npos) {
      items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, d - start));
    start = d + 1;
  }
  while (items.size() < static_cast<std::size_t>(n)) items.emplace_back();
  items[static_cast<std::size_t>(n - 1)] = newItem;
  std::string out;
  // The n extra bytes cover the delimiters that padding adds.
  out.reserve(text.size() + newItem.size() + static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += delimiter;
    out.append(items[i]);
  }
  return out;
}

int PosOf(std::string_view sub, std::string_view text) {
  std::size_t p = platform::SjisFind(text, sub);
  // Converts the search's 0-based offset to a 1-based position, with 0 for no match.
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// The bitmap has 1028 words: 256 single-byte keys plus 65536 pair keys.
PieceSet::PieceSet(std::string_view set) : set_(set), bits_((256 + 65536) / 64, 0) {
  auto mark = [this](std::size_t key) { bits_[key >> 6] |= std::uint64_t{1} << (key & 63); };
  platform::ForEachSjisChar(set, [&](std::size_t i, std::size_t) {
    const auto lead = static_cast<unsigned char>(set[i]);
    mark(lead);
    // Every character also marks the pair it forms with the next byte. Lead 0x82 and next byte
    // 0xA0 set key 256 + 0x82 * 256 + 0xA0.
    if (i + 1 < set.size()) mark(256 + lead * 256u + static_cast<unsigned char>(set[i + 1]));
  });
}

bool PieceSet::Contains(std::string_view piece) const {
  switch (piece.size()) {
    case 0: return false;
    case 1: return Has(static_cast<unsigned char>(piece[0]));
    case 2: return Has(256 + static_cast<unsigned char>(piece[0]) * 256u + static_cast<unsigned char>(piece[1]));
    default: return PosOf(piece, set_) > 0;
  }
}

std::string DeleteAllOf(std::string_view text, std::string_view what) {
  return platform::SjisReplaceAll(text, what, {});
}

// A sign counts only as the first byte, so "12-3" is false.
bool IsNumberString(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (i == 0 && (c == '+' || c == '-')) continue;
    return false;
  }
  return true;
}

std::optional<std::int64_t> NumberStringValue64(std::string_view text) {
  if (!IsNumberString(text)) return std::nullopt;
  // from_chars accepts a leading '-' but not '+'. A lone "+" becomes empty, and the parse then
  // fails.
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An out-of-range value sets an error code here, giving nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> NumberStringValue(std::string_view text) {
  const std::optional<std::int64_t> value = NumberStringValue64(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

bool IsUpperAlphaString(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// Integer division truncates toward zero, so 47 hours gives 1 day and -30 gives -1.
TDateTime HoursToDays(std::int32_t hours) { return static_cast<TDateTime>(hours / 24); }
