// Half-width katakana (CP932 single bytes 0xA1-0xDF) and their full-width
// forms. Shared by the code converter and the kana helpers of the core.
#pragma once
#include <cstdint>

namespace platform {

inline bool IsHalfKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// CP932 code (lead byte high) of the full-width form of a half-width kana byte.
std::uint16_t FullKanaCode(unsigned char halfKana);

// The full-width code of kana followed by mark (0xDE voiced, 0xDF semi-voiced)
// when the two merge into one character (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ); 0 when
// they stay apart.
std::uint16_t MergedKanaCode(unsigned char halfKana, unsigned char mark);

}  // namespace platform
