// Shared string, file, Japanese-text and date helpers. Text is CP932 in byte
// strings; positions count from 1; lengths count bytes. No helper throws.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Sjis.h"

// ---- item strings and text helpers ----
std::string FindAnsiStrItem(std::string_view text, char delimiter, int n);
// Zero-terminated form: copies item n into buffer (at least 9999 bytes); 0, or -n
// when the text ends before item n.
int FindStrItem(const char* text, char* buffer, char delimiter, int n);
std::string SetAnsiStrItem(std::string_view text, std::string_view newItem, char delimiter, int n);
std::string ReplaceSpaceBackspace(std::string_view text);
// The most bytes of a name deleteFileNameString gives (cut on a character's
// boundary).
inline constexpr std::size_t kFileNameBytesMax = 255;
std::string deleteFileNameString(std::string_view title);
std::string DeleteAllOf(std::string_view text, std::string_view what);
std::string CutShiftJisString(std::string_view text, int n);
// The head of text that CutShiftJisString keeps, with every character as it
// stands: a name shown or looked up keeps 泄 and 餃, which only a database
// name inside a .pdb turns into 0x14 0x14.
std::string_view CutShiftJisHead(std::string_view text, int n);
std::string RemoveLineBreaks(std::string_view text);
// The text without any TAB, LF or CR byte (no Shift_JIS trail byte is one of
// them, so no character is split): a value pasted into a box of an option
// string, where a TAB or line break would split its item.
std::string DeleteTabCrLf(std::string_view text);
std::string RemoveSpacesIfPadded(std::string_view text);
std::string CollapseDoubleSpaces(std::string_view text);
int PosOf(std::string_view sub, std::string_view text);
// The pieces of one and two bytes that start on a character of a set text:
// Contains(piece) says what PosOf(piece, set) > 0 says, without searching the
// set again, for scans that ask it at every character of a text. A longer
// piece is searched for in the set.
class PieceSet {
 public:
  explicit PieceSet(std::string_view set);
  bool Contains(std::string_view piece) const;
  // Contains for the piece of the two bytes a and b.
  bool ContainsPair(unsigned char a, unsigned char b) const { return Has(256 + a * 256u + b); }
  // Contains for the piece of the one byte a.
  bool ContainsByte(unsigned char a) const { return Has(a); }

 private:
  bool Has(std::size_t key) const { return (bits_[key >> 6] >> (key & 63)) & 1; }
  std::string set_;
  std::vector<std::uint64_t> bits_;  // one-byte pieces at 0-255, two-byte ones at 256 + lead * 256 + trail
};
bool IsNumberString(std::string_view text);
// The value of a number string that has a digit (IsNumberString also takes a
// lone sign) and fits an int; nullopt for anything else.
std::optional<int> NumberStringValue(std::string_view text);
// The same for a 64-bit value.
std::optional<std::int64_t> NumberStringValue64(std::string_view text);
// The message of a text that should have been an integer and is not: one
// wording wherever a number typed into a dialog or stored in a title is read.
std::string NotAnIntegerMessage(std::string_view text);
bool IsUpperAlphaString(std::string_view text);
inline bool IsShiftJisPair(unsigned char lead, unsigned char trail) {
  return platform::IsSjisPair(lead, trail);
}
std::int32_t GetFileSizeByName(const std::string& path);
// Copies the file into folder under its own name, replacing a file of that
// name; false when nothing was copied (unreadable source, no such folder, a
// full disk, the name taken by a folder).
bool CopyFileToFolder(const std::string& path, const std::string& folder);
std::string ScramblePassword(bool unscramble, std::string_view text);
TDateTime HoursToDays(std::int32_t hours);

// ---- Japanese text and charset conversion ----
std::string DetectCharsetName(std::string_view text);
std::string ConvertToShiftJis(std::string_view text, std::string_view charsetName);
// The same with the converter's input code fixed ('W', 'E' or 'S', as
// platform::NkfInputCode gives it) instead of recognised in text itself.
std::string ConvertToShiftJis(std::string_view text, std::string_view charsetName, char inputCode);
// ConvertToShiftJis(text, charsetName) taking the text: a text the converter
// gives back as it is comes back without a copy.
std::string ConvertTakenToShiftJis(std::string text, std::string_view charsetName);
// False for the charset names whose text ConvertToShiftJis leaves as it is.
bool ConvertsToShiftJis(std::string_view charsetName);
// True when the text holds characters past ASCII and every byte past ASCII
// belongs to a whole character of the code ('W' UTF-8, 'E' EUC-JP, 'S'
// Shift_JIS, half-width kana included).
bool ReadsWholeIn(std::string_view text, char code);
bool LooksLikeShiftJis(std::string_view text);
// The bytes of a plain text file as Shift_JIS: a file that reads as Shift_JIS
// (ASCII included) stays byte for byte; one in UTF-8, EUC-JP or ISO-2022-JP,
// or in UTF-16 with its byte order mark, goes through the code converter.
// Every loader of plain text files uses it.
std::string PlainTextToShiftJis(std::string_view bytes);
// The bytes of a file of title records (a template file) as Shift_JIS: one
// saved in UTF-8, with or without its mark, or in UTF-16 with its mark is
// converted character by character, half-width kana kept as they are; any
// other file stays byte for byte. unmapped, when given, counts the characters
// Shift_JIS cannot hold (each read as "?").
std::string RecordFileToShiftJis(std::string_view bytes, std::size_t* unmapped = nullptr);
std::string HankakuKanaToZenkaku(std::string_view text);
// The same in place; a text without half-width kana is not copied.
void HankakuKanaToZenkakuInPlace(std::string& text);
std::string ToZenkakuKana(std::string_view text);
// True when a character of text is a half-width kana.
bool HasHalfWidthKana(std::string_view text);
std::string ToHalfWidth(std::string_view text);

// ---- date texts ----
TDateTime ParseDateText(std::string_view text);

// Substring by 1-based start and length as the program's text type takes it:
// empty when start is before the first byte or after the last or when the
// length is negative; a length past the end is cut at the end.
std::string SubStr(std::string_view text, int start, int length);
