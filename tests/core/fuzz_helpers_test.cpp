// Random byte strings of random lengths through every text helper: nothing
// may crash, throw or read outside its input (run it under
// -DFOLIVANT_ASAN=ON for the memory checks).
#include <gtest/gtest.h>

#include <random>

#include "core/Helpers.h"
#include "platform/DiskName.h"
#include "platform/Nkf.h"

namespace {
// The length is drawn from 0 up to maxLen inclusive. Each byte is, on a coin toss, either one from
// kInteresting or any of the 256 values.
std::string RandomBytes(std::mt19937& rng, std::size_t maxLen) {
  static const char kInteresting[] = {'\t', '\n', '\r', ' ', '\x08', '\\', '/', '|', '~', '?',
                                      '\x81', '\x40', '\x9F', '\x95', '\xE9', '\x4C', '\xB6',
                                      '\xDE', '\xDF', '\x1B', '$', 'B', '(', '=', '\0', '\x7F'};
  std::string s(rng() % (maxLen + 1), '\0');
  for (char& c : s)
    c = (rng() % 2) ? kInteresting[rng() % sizeof kInteresting] : static_cast<char>(rng() % 256);
  return s;
}
}  // namespace

TEST(Fuzz, EveryHelperTakesAnyBytes) {
  // A fixed seed makes every run feed the same inputs, so a failure repeats.
  std::mt19937 rng(20240601);
  // Both tables are indexed with rng() modulo their sizes, 15 and 7. These divisors must change
  // whenever an entry is added or removed.
  static const int kDateLengths[] = {4, 7, 10, 13, 14, 16, 19, 20, 22, 24, 25, 26, 29, 30, 31};
  static const char* const kCharsets[] = {"", "euc-jp", "utf-8", "iso-2022-jp", "mime", "shift_jis", "x"};
  // This is FindStrItem's output buffer. It is far larger than the longest input, which is 600
  // bytes.
  std::vector<char> buffer(10000);
  for (int round = 0; round < 4000; ++round) {
    const std::string s = RandomBytes(rng, round % 10 == 0 ? 600 : 80);
    const std::string t = RandomBytes(rng, 4);
    // n runs from -5 to 34, so negative and zero counts and positions are exercised too.
    const int n = static_cast<int>(rng() % 40) - 5;
    const char delim = (rng() % 2) ? '\t' : static_cast<char>(rng() % 256);
    // Besides not throwing, three results are bounded or checked. deleteFileNameString must stay
    // within 255 bytes. CutShiftJisString must stay within n when n is 2 or more, and otherwise
    // within the input's size. ScramblePassword(true, …) must undo ScramblePassword(false, …).
    // FindStrItem gets the input only up to its first NUL, since it reads a C string.
    EXPECT_NO_THROW({
      FindAnsiStrItem(s, delim, n);
      const std::string z = s.substr(0, s.find('\0'));
      FindStrItem(z.c_str(), buffer.data(), delim, n);
      SetAnsiStrItem(s, t, delim, n % 20);
      ReplaceSpaceBackspace(s);
      EXPECT_LE(deleteFileNameString(s).size(), 255u);
      DeleteAllOf(s, t);
      const std::string cut = CutShiftJisString(s, n);
      EXPECT_LE(cut.size(), n >= 2 ? std::max<std::size_t>(static_cast<std::size_t>(n), 0) : s.size());
      RemoveLineBreaks(s);
      RemoveSpacesIfPadded(s);
      CollapseDoubleSpaces(s);
      PosOf(t, s);
      IsNumberString(s);
      IsUpperAlphaString(s);
      EXPECT_EQ(ScramblePassword(true, ScramblePassword(false, s)), s);
      ScramblePassword(true, s);
      DetectCharsetName(s);
      ConvertToShiftJis(s, kCharsets[rng() % 7]);
      LooksLikeShiftJis(s);
      EXPECT_LE(HankakuKanaToZenkaku(s).size(), s.size() * 2);
      EXPECT_LE(ToHalfWidth(s).size(), s.size());
      ParseDateText(s.substr(0, static_cast<std::size_t>(kDateLengths[rng() % 15])));
      ParseDateText(s);
      SubStr(s, n, n);
      platform::DiskFileName(s, ".txt");
    });
  }
}
