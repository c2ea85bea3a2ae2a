#include "platform/StringList.h"

#include <algorithm>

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
  lines_.clear();
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines_.emplace_back(text.substr(start));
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
