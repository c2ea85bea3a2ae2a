// Regular expressions on Shift_JIS (CP932) text: Oniguruma with its SJIS
// encoding and Ruby syntax, the stand-in for the original's AWK-style
// expression component. A match anywhere in the text counts; positions count
// bytes from 1. A pattern that does not compile, and a search that hits the
// backtracking limit, match nothing; a compiled pattern whose searches have
// hit that limit ten times is held to a small limit after. Never throws.
#pragma once
#include <string_view>

typedef struct re_pattern_buffer OnigRegexType;
struct re_registers;

namespace platform {

struct RegexMatch {
  long long start = 0;   // 1-based byte position; 0 when there is no match
  long long length = 0;  // bytes
  explicit operator bool() const { return start > 0; }
};

// A compiled expression; compile once and match many texts.
class Regex {
 public:
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool Valid() const { return re_ != nullptr; }
  // The first match in text.
  RegexMatch Find(std::string_view text) const;
  bool Matches(std::string_view text) const { return static_cast<bool>(Find(text)); }

 private:
  OnigRegexType* re_ = nullptr;
  re_registers* region_ = nullptr;
  mutable int runaways_ = 0;  // searches that hit the backtracking limit
};

// One pattern, one text: compiles, finds the first match, frees.
RegexMatch FindRegex(std::string_view pattern, std::string_view text);

}  // namespace platform
