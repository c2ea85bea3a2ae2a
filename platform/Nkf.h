// The Japanese code converter: any of ISO-2022-JP, EUC-JP, UTF-8 and
// Shift_JIS in, CP932 out. The input code is recognised the way the usual
// Japanese filter does it (escape sequences, then the byte patterns of the
// three 8-bit codes), half-width katakana come out full-width, and MIME
// encoded-words ("=?charset?B?...?=" and "=?charset?Q?...?=") are decoded.
// A byte that fits no character is dropped and conversion goes on; nothing
// here throws.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Chooses the conversion for the following NkfConvert calls: "-s" (or "s")
// for Shift_JIS output, "-sm" (or "sm") for Shift_JIS output with MIME
// decoding. Strict MIME encoded-words are decoded under "-s" as well, as the
// usual filter does by default, so the two give the same result. "W", "E" or
// "S" in the option fixes the input code (UTF-8, EUC-JP, Shift_JIS) instead
// of recognising it. Other letters are accepted and ignored. Process-wide: set it right before each
// conversion.
void SetNkfOption(std::string_view option);
std::string NkfOption();

// True when the converter's recognition, run over the whole text as it is,
// takes it for Shift_JIS (a text of ASCII alone is not taken for anything).
bool NkfReadsAsShiftJis(std::string_view input);

// The input code the converter's recognition takes the whole text for, as
// the option letter that fixes it: 'W' UTF-8, 'E' EUC-JP, 'S' Shift_JIS. A
// short piece of a page read by the code of the whole page is read as the
// page is (half-width kana alone look like EUC-JP).
char NkfInputCode(std::string_view input);

// Converts input by the current option.
std::string NkfConvert(std::string_view input);

// The JIS-flavoured code points that Japanese senders use for glyphs CP932
// holds under others ("¥" U+00A5 for "￥"), each with the CP932 code the
// converter reads it as.
std::span<const std::pair<std::uint16_t, std::uint16_t>> JisFlavouredCodes();

}  // namespace platform
