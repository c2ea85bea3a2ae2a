#include <gtest/gtest.h>

#include <random>
#include <string>

#include "html/HtmlScan.h"

namespace {

// The pair search looks at sixteen positions at a time and the last ones
// byte by byte: at every start and every length around those blocks it finds
// what a plain search finds, letters of either case where the wanted letter
// is upper-case and other bytes only as they are.
TEST(FindPair, FindsWhatAPlainSearchFindsAcrossBlockEnds) {
  const auto plain = [](const std::string& s, std::size_t from) {
    for (std::size_t i = from; i + 1 < s.size(); ++i)
      if (s[i] == '<' && (s[i + 1] == '!' || s[i + 1] == 'C' || s[i + 1] == 'c')) return i;
    return html_scan::npos;
  };
  std::mt19937 rng(11);
  const char bytes[] = {'<', '<', '!', 'C', 'c', 'a', '\x83', '\xA1', '\x00', '\x01', '\xE3'};
  for (int t = 0; t < 3000; ++t) {
    std::string s(rng() % 70, 'x');
    const unsigned density = 1 + rng() % 20;
    for (char& c : s)
      if (rng() % density == 0) c = bytes[rng() % sizeof bytes];
    for (std::size_t from = 0; from <= s.size() + 1; ++from)
      ASSERT_EQ((html_scan::FindPair<'<', '!', 'C'>(s, from)), plain(s, from)) << t << " " << from;
  }
}

}  // namespace
