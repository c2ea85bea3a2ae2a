#include "platform/StringList.h"

#include <algorithm>
#include <cstring>

#include "platform/FileIo.h"

namespace platform {

void StringList::Insert(std::size_t index, std::string line) {
  if (index > lines_.size()) index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void StringList::Delete(std::size_t index) {
  if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

int StringList::IndexOf(std::string_view line) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) return static_cast<int>(i);
  return -1;
}

void StringList::Sort() { std::sort(lines_.begin(), lines_.end()); }

std::string StringList::Text() const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.size() + 2;
  std::string out;
  out.reserve(n);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  // One line per LF at least: room for CR LF and LF texts in one allocation.
  std::size_t lfs = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++lfs;
  lines_.reserve(lfs + 1);
  // The lines held already take the new ones into their own storage, so a
  // list set again and again allocates nothing for the lines that fit.
  std::size_t n = 0;
  ForEachLine(text, [this, &n](std::string_view line) {
    if (n < lines_.size())
      lines_[n].assign(line);
    else
      lines_.emplace_back(line);
    ++n;
  });
  lines_.resize(n);
}

std::string StringList::WithCrLfLines(std::string text) {
  // Already every line end a CR LF and the last line ended: nothing to copy.
  bool plain = text.empty() || text.back() == '\n';
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    if (text[i] == '\r') plain = i + 1 < text.size() && text[i + 1] == '\n' && (++i, true);
    else if (text[i] == '\n') plain = false;
  }
  if (plain) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  ForEachLine(text, [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  });
  return out;
}

bool StringList::LoadFromFile(const std::string& path) {
  auto data = ReadWholeFile(path);
  if (!data) {
    lines_.clear();
    return false;
  }
  SetText(*data);
  return true;
}

bool StringList::SaveToFile(const std::string& path, unsigned mode) const {
  return WriteFileAtomic(path, Text(), mode);
}

}  // namespace platform
