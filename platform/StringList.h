// An ordered list of CP932 lines, the program's stand-in for a string list.
// Loads CR LF, lone CR and lone LF line ends; writes CR LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StringList {
 public:
  StringList() = default;
  explicit StringList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Insert(std::size_t index, std::string line);
  void Delete(std::size_t index);
  // -1 when absent; exact comparison.
  int IndexOf(std::string_view line) const;
  void Sort();

  std::string& operator[](std::size_t i) { return lines_[i]; }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  auto begin() { return lines_.begin(); }
  auto end() { return lines_.end(); }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  bool operator==(const StringList&) const = default;

  // Every line followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, lone CR and lone LF. A final line end adds no empty line.
  void SetText(std::string_view text);
  // The text as SetText and Text would give it back: every line end CR LF,
  // the last line ended. Returns the text itself when it is so already.
  static std::string WithCrLfLines(std::string text);

  // False when the file cannot be read; the list is then left empty.
  bool LoadFromFile(const std::string& path);
  // Atomic rewrite (temporary file + rename); false on failure, the old file stays.
  bool SaveToFile(const std::string& path, unsigned mode = 0644) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace platform
