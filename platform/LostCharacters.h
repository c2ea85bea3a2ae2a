// What a conversion from UTF-8 to CP932 makes of a character CP932 has not
// and of what follows it, so that one character as a reader sees it is one
// "?": an emoji with its variation selector, skin tone, tags or joined
// people, a flag (two regional indicator letters), a letter with an accent
// written apart. A voiced-sound mark written apart (as a Mac writes it) is
// composed with its kana, or follows a half-width kana as the half-width
// mark; a glyph selector after a
// character CP932 has only picks its glyph and goes; invisible format
// characters (zero-width spaces, a byte order mark) go and leave the
// characters around them as neighbours; a no-break space is a space.
//
// Both ways UTF-8 text comes in use it: the library conversion, which hands
// over only what it could not convert, and the code converter, which reads
// every character itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace platform {

// The text a conversion writes, as the rule sees and changes it.
class LostCharacterOutput {
 public:
  // The output so far.
  virtual std::string_view Text() const = 0;
  // False while the conversion holds back something not yet in Text() (a
  // half-width kana that may still take its mark).
  virtual bool Settled() const { return true; }
  virtual void CutTo(std::size_t size) = 0;
  virtual void Write(std::string_view bytes) = 0;
  // The CP932 bytes of one code point; empty when CP932 has not got it.
  virtual std::string Cp932Of(char32_t cp) = 0;

 protected:
  ~LostCharacterOutput() = default;
};

class LostCharacters {
 public:
  // A character the conversion wrote itself; end is the output's length
  // after it. cp 0 for one the rule composes nothing with.
  void Wrote(char32_t cp, std::size_t end) {
    last_ = cp;
    end_ = end;
    lost_ = joined_ = flagOpen_ = false;
  }
  // A "?" the conversion wrote itself for bytes that are no character.
  void WroteLost(std::size_t end) {
    Wrote('?', end);
    lost_ = true;
  }

  // Whether the character at cp (past ASCII) belongs to the "?" just
  // written (the character a zero-width joiner ties to it, a flag's second
  // letter) and goes with it. Asked before the character is converted; end
  // is the output's length, npos while it is not settled.
  bool Absorbs(char32_t cp, std::size_t end) {
    if (end != end_ || !lost_ || !(joined_ || (flagOpen_ && IsRegionalIndicator(cp)))) return false;
    joined_ = flagOpen_ = false;
    return true;
  }
  // Whether a joiner after a "?" waits for the character it ties: a
  // conversion that converts runs of text on its own hands that character
  // to Absorbs first.
  bool Joining(std::size_t end) const { return end == end_ && lost_ && joined_; }

  // A code point the conversion has no CP932 character for, or one that
  // joins (a mark, selector, joiner or format character): writes what it
  // becomes. Returns the number of "?" written for a character lost (0 or 1).
  std::size_t Take(char32_t cp, LostCharacterOutput& out);

  // The output's length where the last character the rule knows of ends.
  std::size_t End() const { return end_; }

 private:
  void Lost(LostCharacterOutput& out, bool flag);

  char32_t last_ = 0;  // the last character written, while the output ends with it
  std::size_t end_ = std::string::npos;
  bool lost_ = false;      // it is a "?" for a character CP932 has not
  bool joined_ = false;    // a joiner after it ties the next character to it
  bool flagOpen_ = false;  // it is a flag's first letter, which the second joins
};

}  // namespace platform
