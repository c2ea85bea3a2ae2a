#include "platform/LostCharacters.h"

#include <QList>
#include <QString>

#include "platform/Utf8.h"

namespace platform {

namespace {

// The one code point a character and the combining mark after it compose
// to ("か" and the voiced-sound mark to "が", "e" and the acute to "é"), or 0.
char32_t Composed(char32_t base, char32_t mark) {
  const char32_t pair[2] = {base, mark};
  const QList<uint> whole = QString::fromUcs4(pair, 2).normalized(QString::NormalizationForm_C).toUcs4();
  return whole.size() == 1 ? static_cast<char32_t>(whole[0]) : 0;
}

bool IsHalfWidthKana(char32_t cp) { return cp >= 0xFF66 && cp <= 0xFF9D; }

// Tag characters (U+E0020 to U+E007F) spell out a flag after its black flag
// and show nothing of their own.
bool IsTag(char32_t cp) { return cp >= 0xE0020 && cp <= 0xE007F; }

}  // namespace

void LostCharacters::Lost(LostCharacterOutput& out, bool flag) {
  out.Write("?");
  WroteLost(out.Text().size());
  flagOpen_ = flag;
}

std::size_t LostCharacters::Take(char32_t cp, LostCharacterOutput& out) {
  if (IsTag(cp)) return 0;  // shows nothing; the library's conversion passes over them unasked
  const std::size_t size = out.Text().size();
  // Whether the output still ends with the last character the rule knows of.
  const bool follows = out.Settled() && size == end_;
  if (!follows) {
    last_ = 0;
    lost_ = joined_ = false;
  }
  flagOpen_ = false;  // a flag's second letter, taken by Absorbs, stands right after its first
  if (cp == 0xA0) {  // a no-break space is a space
    out.Write(" ");
    Wrote(' ', out.Text().size());
    return 0;
  }
  switch (JoiningOf(cp)) {
    case Utf8Joining::Format:
    case Utf8Joining::Selector:
      return 0;  // shows nothing of its own; the characters around it stay neighbours
    case Utf8Joining::Joiner:
      joined_ = lost_;
      return 0;
    case Utf8Joining::Mark:
      if (lost_) return 0;  // part of the character the "?" stands for
      if (last_ == 0) break;
      if (IsHalfWidthKana(last_) && (cp == 0x3099 || cp == 0x309A)) {
        // A half-width kana takes its mark as half-width text writes it, as
        // a character of its own.
        const char32_t halfMark = cp == 0x3099 ? 0xFF9E : 0xFF9F;
        out.Write(out.Cp932Of(halfMark));
        Wrote(halfMark, out.Text().size());
        return 0;
      }
      if (const char32_t whole = Composed(last_, cp)) {
        const std::string base = out.Cp932Of(last_);
        if (base.empty() || !out.Text().ends_with(base)) break;
        out.CutTo(size - base.size());
        const std::string bytes = out.Cp932Of(whole);
        if (bytes.empty()) {
          Lost(out, false);
          return 1;
        }
        out.Write(bytes);
        Wrote(whole, out.Text().size());
        return 0;
      }
      break;
    case Utf8Joining::None:
      break;
  }
  Lost(out, IsRegionalIndicator(cp));
  return 1;
}

}  // namespace platform
