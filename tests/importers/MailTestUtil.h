// Small builders for the mail import tests.
#pragma once
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/StringList.h"

namespace mailtest {

// Three bytes become four characters, and one or two leftover bytes are padded with "==" or "=";
// "Ma" gives "TWE=".
inline std::string Base64(std::string_view in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                 static_cast<unsigned char>(in[i + 2]);
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
  }
  if (i + 1 == in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8;
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
  }
  return out;
}

inline std::string QuotedPrintable(std::string_view in) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : in) {
    // Only bytes of 0x80 and above and '=' are escaped, as "=XX" in upper-case hex; 0xE3 gives
    // "=E3". Lines are never wrapped.
    if (c >= 0x80 || c == '=') out += {'=', hex[c >> 4], hex[c & 15]};
    else out += static_cast<char>(c);
  }
  return out;
}

inline std::string Jis(const char* utf8) { return platform::ConvertEncoding(utf8, "UTF-8", "ISO-2022-JP"); }

// Splits text into lines with StringList::SetText.
inline platform::StringList Lines(const std::string& text) {
  platform::StringList l;
  l.SetText(text);
  return l;
}

}  // namespace mailtest
