// An ordered list of CP932 lines, the program's stand-in for a string list.
// Loads CR LF, lone CR and lone LF line ends; writes CR LF.
#pragma once
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Calls f with each line of text as a view into it: lines end at CR LF, a
// lone CR or a lone LF, and a last line without a line end counts too. The
// lines of a StringList without a list of their own.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* lf = p;  // the next LF at or after p, or end; found anew once passed
  bool lfSearched = false;
  while (p != end) {
    if (!lfSearched || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!lf) lf = end;
      lfSearched = true;
    }
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
    if (cr) {
      f(std::string_view(p, static_cast<std::size_t>(cr - p)));
      p = (cr + 1 != end && cr[1] == '\n') ? cr + 2 : cr + 1;
    } else if (lf != end) {
      f(std::string_view(p, static_cast<std::size_t>(lf - p)));
      p = lf + 1;
    } else {
      f(std::string_view(p, static_cast<std::size_t>(end - p)));
      p = end;
    }
  }
}

// Calls f with each line of a text whose every line ends in CR LF and holds
// no other CR or LF (a text as StringList::Text gives it), as a view into it.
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

// Whether s holds a CR or an LF.
inline bool HasLineEnd(std::string_view s) {
  return std::memchr(s.data(), '\r', s.size()) || std::memchr(s.data(), '\n', s.size());
}

class StringList {
 public:
  StringList() = default;
  explicit StringList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::size_t Count() const { return Lines().size(); }
  bool Empty() const { return asText_ ? text_.empty() : lines_.empty(); }
  void Clear();
  // Room for a text of n bytes held whole, made once ahead of appends.
  void ReserveText(std::size_t n);
  void Add(std::string line);
  // Adds the lines of other after the last line.
  void AddLinesOf(const StringList& other);
  void Insert(std::size_t index, std::string line);
  // The lines, in their order, before line index.
  void Insert(std::size_t index, std::vector<std::string> lines);
  void Delete(std::size_t index);
  // -1 when absent; exact comparison.
  int IndexOf(std::string_view line) const;
  void Sort();

  std::string& operator[](std::size_t i) { return Lines()[i]; }
  const std::string& operator[](std::size_t i) const { return Lines()[i]; }
  std::vector<std::string>& Lines() {
    if (asText_) SplitText();
    return lines_;
  }
  const std::vector<std::string>& Lines() const {
    if (asText_) SplitText();
    return lines_;
  }
  auto begin() { return Lines().begin(); }
  auto end() { return Lines().end(); }
  auto begin() const { return Lines().begin(); }
  auto end() const { return Lines().end(); }
  bool operator==(const StringList& other) const { return Lines() == other.Lines(); }

  // Every line followed by CR LF.
  std::string Text() const;
  // Text(), taking the storage of a text held whole; the list is left empty.
  std::string ReleaseText();
  // Appends Text() to out.
  void AppendText(std::string& out) const;
  // Text() without a copy while the list is held as its text; null otherwise.
  const std::string* HeldText() const { return asText_ ? &text_ : nullptr; }
  // Text(): the held text itself, or the lines joined into scratch.
  std::string_view TextIn(std::string& scratch) const;
  // The same text to be changed in place; the caller leaves it as Text()
  // gives it (every line ended by CR LF, no other CR or LF in a line).
  std::string* HeldTextToEdit() { return asText_ ? &text_ : nullptr; }
  // Splits at CR LF, lone CR and lone LF. A final line end adds no empty line.
  void SetText(std::string_view text);
  // SetText taking the text's storage when it needs no change.
  void TakeText(std::string&& text);
  // SetText for a text known to be as Text() gives it: every line ended by
  // CR LF and holding no other CR or LF. Takes the text's storage and looks
  // at none of it.
  void AdoptCrLfText(std::string&& text);
  // The text as SetText and Text would give it back: every line end CR LF,
  // the last line ended. Returns the text itself when it is so already.
  static std::string WithCrLfLines(std::string text);
  // Whether text is so already.
  static bool IsCrLfText(std::string_view text);
  // Appends text to out with each line end (CR LF, a lone CR or a lone LF)
  // made CR LF. A last line without a line end stays without one: the
  // text of WithCrLfLines but for that.
  static void AppendCrLfLineEnds(std::string_view text, std::string& out);

  // False when the file cannot be read; the list is then left empty.
  bool LoadFromFile(const std::string& path);
  // Atomic rewrite (temporary file + rename); false on failure, the old file stays.
  bool SaveToFile(const std::string& path, unsigned mode = 0644) const;

 private:
  // A list set from a text, read from a file or built by adding whole lists
  // is held as its text (CR LF after every line, no line holding a CR or LF
  // of its own) until a line is wanted: text in and text out then cost a
  // copy, not a split and a join.
  void SplitText() const;

  mutable std::vector<std::string> lines_;
  mutable std::string text_;
  mutable bool asText_ = false;
};

}  // namespace platform
