// Characters Shift_JIS cannot hold, with what follows them, read the same on
// both ways UTF-8 comes in: the library conversion (widgets, files, UTF-8
// records) and the code converter (pages, feeds, mails). One character as a
// reader sees it is one "?"; where a piece of the text ends (the end of the
// text, the conversion's output buffer, an encoded word of a mail) changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Codec.h"
#include "platform/Nkf.h"

using namespace platform;

namespace {

struct Case {
  const char* utf8;
  const char* sjis;  // UTF-8 of the Shift_JIS expected
  // What the code converter gives where it differs: it widens half-width kana.
  const char* nkfSjis = nullptr;
};

const Case kCases[] = {
    {"a\u2764\uFE0Fb", "a?b"},                               // emoji with its selector
    {"a\u2764\uFE0F", "a?"},                                 // ... at the very end
    {"\U0001F468\u200D\U0001F469\u200D\U0001F467x", "?x"},   // a family
    {"\U0001F3C3\u200D\u2640\uFE0F", "?"},                   // joined "♀" with its selector, at the end
    {"\U0001F468\u200D", "?"},                               // a joiner left at the end
    {"\U0001F468\u200D\r\nx\U0001F468\u200D|", "?\r\nx?|"},  // a joiner takes no line end or ASCII
    {"\U0001F468\u200D\u3042x", "?x"},                       // ... but the character past ASCII it ties
    {"\u3042\u200D\u3044", "\u3042\u3044"},                  // a joiner between characters Shift_JIS has
    {"\U0001F44D\U0001F3FD!", "?!"},                         // skin tone
    {"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", "??"},      // two flags
    {"\U0001F1EF\U0001F1F5\U0001F1FA", "??"},                // a flag and a lone letter at the end
    {"\U0001F1EFx", "?x"},                                   // a lone regional indicator
    {"\U0001F1EF\u65E5", "?\u65E5"},                         // ... before a kanji
    {"\U0001F1EF\U0001F3FD\U0001F1F5", "??"},                // a flag split by a skin tone
    {"\U0001F3F4\U000E0067\U000E0062\U000E007F!", "?!"},     // a flag of tags
    {"\u6F22\U000E0041x", "\u6F22x"},                      // a lone tag character shows nothing
    {"e\u0301x", "?x"},                                      // accent after ASCII
    {"Mu\u0308ller", "M?ller"},
    {"e\u0301", "?"},                                        // ... at the end
    {"\u0301a", "?a"},                                       // a mark that begins the text
    {"?\u0301", "??"},                                       // a real "?" takes no mark
    {"\u3042\u0301", "\u3042?"},                             // accent after kana
    {"e\u0301\u0301", "?"},                                  // two marks on one letter
    {"\u304B\u3099\u30CF\u309A\u30A6\u3099", "\u304C\u30D1\u30F4"},  // voiced marks after kana
    {"\u304B\u3099", "\u304C"},                              // ... at the end
    {"\u3046\u3099x", "?x"},                                 // a voiced kana Shift_JIS has not
    {"\u304B\u3099\u3099", "\u304C?"},                       // a second mark composes nothing
    {"\u306F\u200B\u3099", "\u3070"},                        // an invisible character between
    {"\u306F\uFE0E\u309A", "\u3071"},                        // ... or a glyph selector
    {"\uFF76\uFF9E\uFF8A\uFF9F\uFF71", "\uFF76\uFF9E\uFF8A\uFF9F\uFF71", "\u30AC\u30D1\u30A2"},  // half-width kana
    {"\uFF8A\u309A\uFF76\u3099", "\uFF8A\uFF9F\uFF76\uFF9E", "\u30D1\u30AC"},  // ... with marks written apart
    {"\uFF71\u3099\uFF76\u309A", "\uFF71\uFF9E\uFF76\uFF9F", "\u30A2\u309B\u30AB\u309C"},  // ... no mark voices
    {"\uFF71\u0301", "\uFF71?", "\u30A2?"},                  // an accent after a half-width kana
    {"\u6F22a", "\u6F22a"},                                  // a kanji and an ASCII letter
    {"\u845B\U000E0100\u98FE\uFE0E", "\u845B\u98FE"},        // glyph selectors after kanji
    {"a\u200Bb\uFEFFc\u200B", "abc"},                        // zero-width space, byte order mark
    {"\uFEFF\u3042", "\u3042"},
    {"a\u00A0b", "a b"},                                     // no-break space
    {"1\u20E3", "1?"},                                       // keycap: the digit is kept
    {"\U00020B9F\u308B", "?\u308B"},                         // a kanji Shift_JIS has not
    {"\u2460\u3231\u9AD9\uFA11\\", "\u2460\u3231\u9AD9\uFA11\\"},
};

std::size_t CountOf(std::string_view s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

std::string Word(std::string_view bytes) { return "=?UTF-8?B?" + Base64(bytes) + "?="; }

std::string Nkf(const std::string& in) {
  SetNkfOption("-smW");
  return NkfConvert(in);
}

bool StartsCharacter(std::string_view s, std::size_t i) {
  return i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

}  // namespace

TEST(LostCharacters, BothConversionsReadTheTextAsTheReaderSeesIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    const std::string in = c.utf8;
    const std::string want = Utf8ToSjis(c.sjis);
    const std::string nkfWant = Utf8ToSjis(c.nkfSjis ? c.nkfSjis : c.sjis);
    ASSERT_EQ(CountOf(want, '?'), CountOf(nkfWant, '?'));
    const std::size_t lost = CountOf(want, '?') - CountOf(in, '?');

    std::size_t counted = 99;
    EXPECT_EQ(Utf8ToSjis(in, &counted), want);
    EXPECT_EQ(counted, lost);
    EXPECT_EQ(Nkf(in), nkfWant);

    // The library conversion's output buffer ends at every place of the text.
    for (std::size_t at = 0; at <= want.size() + 1; ++at) {
      const std::string filler(32768 - std::min<std::size_t>(at, 32768), 'x');
      const std::string got = Utf8ToSjis(filler + in, &counted);
      ASSERT_TRUE(got.starts_with(filler)) << at;
      EXPECT_EQ(got.substr(filler.size()), want) << at;
      EXPECT_EQ(counted, lost) << at;
    }
    // A mail's encoded words end at every byte of the text, and the word
    // hands over to the plain text after it at every character.
    for (std::size_t at = 1; at < in.size(); ++at) {
      EXPECT_EQ(Nkf(Word(in.substr(0, at)) + " " + Word(in.substr(at))), nkfWant) << at;
      if (StartsCharacter(in, at)) EXPECT_EQ(Nkf(Word(in.substr(0, at)) + in.substr(at)), nkfWant) << at;
    }
  }
}
