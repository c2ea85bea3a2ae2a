// CP932 <-> UTF-8. Document text stays CP932; it turns into Unicode only at
// the widget and file-name borders. Never throws; a character that has no
// mapping becomes "?" and is counted. From UTF-8 to CP932 what a reader takes
// for one character is one "?" (an emoji with its selector, skin tone or
// joined people); a glyph selector and an invisible format character go
// uncounted, and a mark written apart is composed with its character.
#pragma once
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string SjisToUtf8(std::string_view sjis, std::size_t* unmapped = nullptr);
std::string Utf8ToSjis(std::string_view utf8, std::size_t* unmapped = nullptr);

// What a conversion does with the line ends of its output: keeps them, makes
// every CR LF, lone CR and lone LF a LF (the editor's), or makes each of them
// a CR LF (the files'). For encodings in which CR and LF are single bytes
// that no other character contains (CP932, UTF-8, EUC-JP, ISO-2022-JP).
enum class LineEnds { Keep, Lf, CrLf };

// A file's name on disk as Shift_JIS text, to show it or to name a document
// after it: a UTF-8 name converted, its voiced kana composed when a Mac took
// them apart; a name that is not UTF-8 but reads whole as Shift_JIS (names
// unpacked from an archive made on Windows) as it stands. unmapped, when
// given, counts the characters Shift_JIS cannot hold (each read as "?").
std::string FileNameToSjis(std::string_view name, std::size_t* unmapped = nullptr);

QString SjisToQ(std::string_view sjis, LineEnds ends = LineEnds::Keep);
// SjisToQ by a table read off the library conversion once, character for
// character what the library gives. Nothing when the text holds a byte or a
// pair the table does not hold (a lead byte at the end, a second byte that
// makes no pair, a pair the library does not convert): SjisToQ then converts
// the whole text through the library, so that odd text reads as it always did.
std::optional<QString> SjisToQByTable(std::string_view sjis, LineEnds ends = LineEnds::Keep);
// The text as a menu item shows it: each "&" doubled, so that it stands as
// itself and never takes the item's letter.
QString SjisToMenuText(std::string_view sjis);
std::string QToSjis(const QString& text, std::size_t* unmapped = nullptr, LineEnds ends = LineEnds::Keep);
// QToSjis by a table read off the library conversion once, for text each
// character of which the table holds; nothing for other text (a character
// CP932 has not, a mark written apart, a surrogate), which QToSjis converts
// through the library whole.
std::optional<std::string> QToSjisByTable(const QString& text, LineEnds ends = LineEnds::Keep);

// Converts between any two iconv encodings; unmappable input becomes "?".
// The line ends change in the same pass. An encoding iconv does not know
// leaves the text as it is, its line ends changed all the same.
std::string ConvertEncoding(std::string_view in, const char* from, const char* to,
                            std::size_t* unmapped = nullptr, LineEnds ends = LineEnds::Keep);
// True when iconv converts from the encoding name to CP932.
bool CanConvertToSjis(const std::string& from);

}  // namespace platform

// A Japanese literal written in UTF-8 source, as the CP932 bytes the logic
// compares and writes.
const std::string& J(const char* utf8);
