// File names from titles, Shift_JIS cuts, trimming, file size and copy, and
// the password scrambler.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>

#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

std::string deleteFileNameString(std::string_view title) {
  static const char* const kDeleted[] = {"\x07", "\x08", "\x0C", "\x0A", "\x0D", "\x09",
                                         "\x0B", "\\",   "/",    ":",    "*",    "?",
                                         "~",    "\"",   "<",    ">",    "|",    " "};
  std::string s;
  if (platform::AsciiRunEnd(title, 0) == title.size()) {
    // Without double-byte characters every byte is a character of its own:
    // one pass takes out what the passes below take out one by one.
    s.reserve(title.size());
    for (const char c : title)
      if (std::none_of(std::begin(kDeleted), std::end(kDeleted), [c](const char* d) { return *d == c; })) s += c;
  } else {
    s = title;
    for (const char* d : kDeleted) s = DeleteAllOf(s, d);
    s = DeleteAllOf(s, J("　"));
  }
  // Cut never inside a double-byte character.
  s.resize(platform::SjisHead(s, kFileNameBytesMax).size());
  return s;
}

std::string_view CutShiftJisHead(std::string_view text, int n) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (n < 2 || text.size() <= static_cast<std::size_t>(n) - 1) return text;
  const std::size_t n3 = static_cast<std::size_t>(n) >= 3 ? static_cast<std::size_t>(n) - 3 : SIZE_MAX;
  const std::size_t n2 = static_cast<std::size_t>(n) - 2;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = platform::SjisCharLen(text, pos);
    if (pos == n3 && len == 2) return text.substr(0, static_cast<std::size_t>(n) - 1);
    if (pos == n2) {
      if (len == 2) return text.substr(0, static_cast<std::size_t>(n));
      return text.substr(0, byte(static_cast<std::size_t>(n) - 1) < 0x80 ? static_cast<std::size_t>(n)
                                                                           : static_cast<std::size_t>(n) - 1);
    }
    pos += len;
  }
  return text;
}

std::string CutShiftJisString(std::string_view text, int n) {
  std::string out(CutShiftJisHead(text, n));
  // Two characters the handheld cannot show become 0x14 0x14; only whole
  // characters are replaced, never a pair made of a trail and a lead byte.
  if (n >= 3) {
    const std::size_t last = static_cast<std::size_t>(n) - 3;
    for (std::size_t pos = 0; pos < out.size() && pos <= last;) {
      const std::size_t len = platform::SjisCharLen(out, pos);
      if (len == 2) {
        unsigned char a = static_cast<unsigned char>(out[pos]);
        unsigned char b = static_cast<unsigned char>(out[pos + 1]);
        if ((a == 0x9F && b == 0x95) || (a == 0xE9 && b == 0x4C)) out[pos] = out[pos + 1] = '\x14';
      }
      pos += len;
    }
  }
  return out;
}

std::string NotAnIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + J("' は有効な整数値ではありません。");
}

std::string DeleteTabCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::string RemoveLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string RemoveSpacesIfPadded(std::string_view text) {
  if (text.empty()) return {};
  if (text.front() != ' ' && text.back() != ' ') return std::string(text);
  // 0x20 is never part of a double-byte character.
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string CollapseDoubleSpaces(std::string_view text) {
  const std::string& wide = J("　");
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = platform::SjisCharLen(text, i);
    if (len == 2) {
      const bool isWide = text.compare(i, 2, wide) == 0;
      if (!(isWide && text.compare(i + 2, 2, wide) == 0)) out.append(text.substr(i, 2));
    } else if (!(text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ')) {
      out.push_back(text[i]);
    }
    i += len;
  }
  return out;
}

std::string ReplaceSpaceBackspace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == '\x08') {
      out += "  ";
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::int32_t GetFileSizeByName(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fclose(f);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return 0;
  return size > static_cast<std::uintmax_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
}

bool CopyFileToFolder(const std::string& path, const std::string& folder) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || folder.empty()) return false;
  const auto data = platform::ReadWholeFile(path);
  if (!data) return false;
  // Written beside the target and renamed over it, so a failed copy never
  // leaves half a file in place of the old one.
  return platform::WriteFileAtomic(platform::JoinPath(folder, name), *data);
}

// ---- password scrambler ----
//
// Each byte i of the password is moved by kScrambleAddend + i (mod 256).
// A scrambled byte that would be NUL, TAB, LF or CR could not live inside a
// settings line or a TAB-separated record, so the writer puts it, and the
// escape byte itself, as kScrambleEscape followed by the byte + 0x40; the
// reader undoes that before moving the bytes back.
namespace {
constexpr unsigned char kScrambleAddend = 0x5A;
constexpr unsigned char kScrambleEscape = 0x7F;
constexpr unsigned char kEscapeShift = 0x40;

bool NeedsEscape(unsigned char b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0D || b == kScrambleEscape;
}
}  // namespace

std::string ScramblePassword(bool unscramble, std::string_view text) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  if (!unscramble) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + kScrambleAddend + i);
      if (NeedsEscape(b)) {
        out.push_back(static_cast<char>(kScrambleEscape));
        out.push_back(static_cast<char>(static_cast<unsigned char>(b + kEscapeShift)));
      } else {
        out.push_back(static_cast<char>(b));
      }
    }
    return out;
  }
  std::size_t index = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++index) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == kScrambleEscape && i + 1 < text.size()) {
      b = static_cast<unsigned char>(static_cast<unsigned char>(text[++i]) - kEscapeShift);
    }
    out.push_back(static_cast<char>(static_cast<unsigned char>(b - kScrambleAddend - index)));
  }
  return out;
}
