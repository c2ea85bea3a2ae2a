#include "platform/StringList.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/FileIo.h"

namespace platform {

namespace {

bool HasLineEnd(std::string_view line) {
  return std::memchr(line.data(), '\r', line.size()) || std::memchr(line.data(), '\n', line.size());
}

// Calls f with each line of a text whose every line ends in CR LF and holds
// no other CR or LF.
template <class F>
void ForEachCrLfLine(std::string_view text, F&& f) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    f(std::string_view(p, static_cast<std::size_t>(cr - p)));
    p = cr + 2;
  }
}

}  // namespace

void StringList::SplitText() const {
  std::size_t n = 0;
  ForEachCrLfLine(text_, [this, &n](std::string_view line) {
    if (n < lines_.size())
      lines_[n].assign(line);
    else
      lines_.emplace_back(line);
    ++n;
  });
  lines_.resize(n);
  asText_ = false;
  std::string().swap(text_);
}

void StringList::Clear() {
  lines_.clear();
  text_.clear();
  asText_ = false;
}

void StringList::Add(std::string line) {
  if (asText_ && !HasLineEnd(line)) {
    text_ += line;
    text_ += "\r\n";
    return;
  }
  Lines().push_back(std::move(line));
}

void StringList::AddLinesOf(const StringList& other) {
  if (this == &other) {
    const StringList copy = other;
    AddLinesOf(copy);
    return;
  }
  // Lines of their own with line ends in them keep this a list of lines.
  const bool asText = (asText_ || lines_.empty()) &&
                      (other.asText_ || std::none_of(other.lines_.begin(), other.lines_.end(),
                                                     [](const std::string& l) { return HasLineEnd(l); }));
  if (asText) {
    if (!asText_) {
      lines_.clear();
      text_.clear();
      asText_ = true;
    }
    other.AppendText(text_);
    return;
  }
  const std::vector<std::string>& add = other.Lines();
  std::vector<std::string>& lines = Lines();
  lines.insert(lines.end(), add.begin(), add.end());
}

void StringList::Insert(std::size_t index, std::string line) {
  if (asText_ && index == 0 && !HasLineEnd(line)) {
    line += "\r\n";
    text_.insert(0, line);
    return;
  }
  std::vector<std::string>& lines_ = Lines();
  if (index > lines_.size()) index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void StringList::Delete(std::size_t index) {
  std::vector<std::string>& lines_ = Lines();
  if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

int StringList::IndexOf(std::string_view line) const {
  const std::vector<std::string>& lines_ = Lines();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) return static_cast<int>(i);
  return -1;
}

void StringList::Sort() { std::sort(begin(), end()); }

std::string StringList::Text() const {
  if (asText_) return text_;
  std::string out;
  AppendText(out);
  return out;
}

void StringList::AppendText(std::string& out) const {
  if (asText_) {
    out += text_;
    return;
  }
  std::size_t n = out.size();
  for (const auto& l : lines_) n += l.size() + 2;
  // Appending again and again grows the text by doubling, not by each piece.
  if (n > out.capacity()) out.reserve(std::max(n, 2 * out.capacity()));
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
}

void StringList::SetText(std::string_view text) {
  // Held as text until a line is wanted; the lines held keep their storage
  // for that split.
  if (IsCrLfText(text)) {
    text_.assign(text.data(), text.size());
  } else {
    std::string normal = WithCrLfLines(std::string(text));
    text_.swap(normal);
  }
  asText_ = true;
}

void StringList::AdoptCrLfText(std::string&& text) {
  assert(IsCrLfText(text));
  text_ = std::move(text);
  asText_ = true;
}

bool StringList::IsCrLfText(std::string_view text) {
  // So it is when every LF follows a CR and there are as many CRs as LFs.
  if (!text.empty() && text.back() != '\n') return false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::size_t lfs = 0, crs = 0;
  for (const char* p = begin; p != end; ++p, ++lfs) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!p) break;
    if (p == begin || p[-1] != '\r') return false;
  }
  for (const char* p = begin; p != end; ++p, ++crs) {
    p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (!p) break;
  }
  return lfs == crs;
}

std::string StringList::WithCrLfLines(std::string text) {
  // Already every line end a CR LF and the last line ended: nothing to copy.
  const bool plain = IsCrLfText(text);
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
    Clear();
    return false;
  }
  // The lines held keep their storage for the split, when one comes.
  text_ = WithCrLfLines(std::move(*data));
  asText_ = true;
  return true;
}

bool StringList::SaveToFile(const std::string& path, unsigned mode) const {
  if (asText_) return WriteFileAtomic(path, text_, mode);
  return WriteFileAtomic(path, Text(), mode);
}

}  // namespace platform
