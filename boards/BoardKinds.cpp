/*
 * Checks a board kind code against fixed prefixes. A few upper-case codes are compared byte for
 * byte. The colon-ended codes are compared against a lower-cased copy of the text's first sixteen
 * bytes. The member-board test uses only part of the colon-ended codes.
 */
#include "boards/BoardKinds.h"

#include <initializer_list>
#include <string>

#include "platform/Sjis.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps at the end of a shorter text, so a text shorter than the prefix compares unequal
  // instead of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

// Whether the lower-case form of text starts with one of the (lower-case) prefixes.
bool StartsWithLower(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  // Sixteen bytes cover the longest prefix, "semiopen1:" at ten bytes, so the rest of the text is
  // never lower-cased.
  const std::string lower = platform::SjisToLowerAscii(text.substr(0, 16));
  for (std::string_view p : prefixes)
    if (StartsWith(lower, p)) return true;
  return false;
}

}  // namespace

bool IsNiftyBoardKind(std::string_view kind) {
  // These codes are matched as written, so a lower-case "n1" is no match.
  for (std::string_view p : {"N1", "N2O", "N2S", "N2C"})
    if (StartsWith(kind, p)) return true;
  return StartsWithLower(kind, {"no:", "no1:", "no2:", "ns:", "ns1:", "ns2:", "nf2:", "open:",
                                "open1:", "open2:", "semiopen:", "semiopen1:", "semiopen2:",
                                "close:", "close1:", "close2:", "semiopenf:", "closef:"});
}

bool IsNiftyMemberBoard(std::string_view kind) {
  return StartsWithLower(kind, {"no:", "no1:", "no2:", "ns:", "nf2:", "ns1:", "ns2:"});
}
