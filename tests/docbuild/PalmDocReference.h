// Test-side references for the PalmDOC writer: a decoder written from the
// format table, a plain forward-scanning encoder that follows the greedy
// search step by step, and a generator of mixed Japanese/ASCII text.
#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Codec.h"

namespace palmdoc_ref {

// Big-endian, as the format stores numbers; at() throws on a read past the end, so a short file
// fails instead of reading garbage.
inline std::uint32_t U16(const std::string& s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s.at(at))) << 8) | std::uint8_t(s.at(at + 1));
}
inline std::uint32_t U32(const std::string& s, std::size_t at) {
  return (U16(s, at) << 16) | U16(s, at + 2);
}

// Decodes one compressed record; throws on a malformed token.
inline std::string DecodeRecord(const std::string& rec) {
  std::string out;
  std::size_t i = 0;
  while (i < rec.size()) {
    const unsigned c = std::uint8_t(rec[i++]);
    // Token classes by first byte: 0x00 and 0x09-0x7F are literal, 0x01-0x08 count that many raw
    // bytes, 0x80-0xBF start a two-byte copy, 0xC0-0xFF are a space plus one character.
    if (c == 0x00 || (c >= 0x09 && c <= 0x7F)) {
      out.push_back(char(c));
    } else if (c <= 0x08) {
      if (i + c > rec.size()) throw std::runtime_error("escape past end");
      out.append(rec, i, c);
      i += c;
    } else if (c <= 0xBF) {
      if (i >= rec.size()) throw std::runtime_error("copy past end");
      // The mask drops the 0x80 marker bits, leaving 11 bits of distance and 3 of length minus 3:
      // bytes 0x80 0x18 give v = 24, distance 3 and length 3.
      const unsigned v = ((c << 8) | std::uint8_t(rec[i++])) & 0x3FFF;
      const std::size_t dist = v >> 3, len = (v & 7) + 3;
      if (dist == 0 || dist > out.size()) throw std::runtime_error("bad distance");
      // Byte by byte, so a copy may overlap what it writes: distance 1 and length 4 repeat the
      // last byte four times.
      for (std::size_t k = 0; k < len; ++k) out.push_back(out[out.size() - dist]);
    } else {
      out.push_back(' ');
      // The low seven bits are the character: 0xE1 gives a space and then 'a'.
      out.push_back(char(c ^ 0x80));
    }
  }
  return out;
}

struct Pdb {
  std::string name;
  std::uint32_t attributes = 0, version = 0, created = 0, modified = 0, backup = 0, modNumber = 0;
  std::uint32_t appInfo = 0, sortInfo = 0, seed = 0, nextList = 0;
  std::string type, creator;
  std::vector<std::uint32_t> offsets, recordAttrs;
  std::uint32_t compression = 0, textLength = 0, recordCount = 0, recordSize = 0, position = 0;
  std::vector<std::string> records;  // text records, as stored
};

// Splits a .pdb file by the format table.
inline Pdb ParsePdb(const std::string& f) {
  Pdb p;
  // c_str() cuts the 32-byte name field at its first NUL.
  p.name = std::string(f.substr(0, 32).c_str());
  p.attributes = U16(f, 32);
  p.version = U16(f, 34);
  p.created = U32(f, 36);
  p.modified = U32(f, 40);
  p.backup = U32(f, 44);
  p.modNumber = U32(f, 48);
  p.appInfo = U32(f, 52);
  p.sortInfo = U32(f, 56);
  p.type = f.substr(60, 4);
  p.creator = f.substr(64, 4);
  p.seed = U32(f, 68);
  p.nextList = U32(f, 72);
  const std::uint32_t count = U16(f, 76);
  for (std::uint32_t k = 0; k < count; ++k) {
    // Each entry is 8 bytes from offset 78: the record offset, then 4 bytes kept together as one
    // number.
    p.offsets.push_back(U32(f, 78 + 8 * k));
    p.recordAttrs.push_back(U32(f, 78 + 8 * k + 4));
  }
  const std::size_t r0 = p.offsets.at(0);
  // Record 0 is the header: compression at 0, text length at 4, record count at 8, record size at
  // 10 and position at 12.
  p.compression = U16(f, r0);
  p.textLength = U32(f, r0 + 4);
  p.recordCount = U16(f, r0 + 8);
  p.recordSize = U16(f, r0 + 10);
  p.position = U32(f, r0 + 12);
  for (std::uint32_t k = 1; k < count; ++k) {
    // A record ends where the next begins; the last runs to the end of the file.
    const std::size_t end = k + 1 < count ? p.offsets[k + 1] : f.size();
    p.records.push_back(f.substr(p.offsets[k], end - p.offsets[k]));
  }
  return p;
}

// The text of a parsed database.
inline std::string DecodeText(const Pdb& p) {
  std::string text;
  // Records under compression 2 are decoded; any other value is taken as stored.
  for (const std::string& r : p.records) text += p.compression == 2 ? DecodeRecord(r) : r;
  return text;
}

// ---- the plain reference encoder ----

inline void RefEmitPlain(std::string& out, unsigned c) {
  // Bytes 1-8 and 0x80 and up would be read as tokens, so each gets its own 0x01 escape;
  // RefMergeEscapes later joins neighbouring escapes.
  if ((c >= 1 && c <= 8) || c >= 0x80) out.push_back(0x01);
  out.push_back(char(c));
}

// A space is held back: a following 0x40-0x7F byte joins it into one byte c ^ 0x80; any other byte
// sends a plain 0x20 first.
inline void RefEmit(std::string& out, unsigned c, bool& space) {
  if (space) {
    space = false;
    if (c >= 0x40 && c <= 0x7F) {
      out.push_back(char(c ^ 0x80));
    } else {
      out.push_back(0x20);
      RefEmitPlain(out, c);
    }
  } else if (c == 0x20) {
    space = true;
  } else {
    RefEmitPlain(out, c);
  }
}

inline std::string RefMergeEscapes(const std::string& enc) {
  std::string out;
  std::size_t i = 0;
  while (i < enc.size()) {
    const unsigned c = std::uint8_t(enc[i]);
    if (c >= 0x80 && c <= 0xBF) {
      // Copy pairs go through whole, so their second byte is never taken for an escape.
      out.append(enc, i, 2);
      i += 2;
    } else if (c == 0x01) {
      std::size_t at = out.size();
      out.append(enc, i, 2);
      i += 2;
      // Joins the escapes that follow, up to a count of 8: 01 A0 01 B1 becomes 02 A0 B1.
      while (i < enc.size() && enc[i] == 0x01 && std::uint8_t(out[at]) < 8) {
        out.push_back(enc[i + 1]);
        ++out[at];
        i += 2;
      }
    } else {
      out.push_back(enc[i++]);
    }
  }
  return out;
}

// Head h, tail t, window start w: lengthen [h, t) while it occurs earlier in
// the window, each search scanning forward from the previous occurrence.
inline std::string RefCompress(const std::string& rec) {
  const char* b = rec.data();
  const long n = long(rec.size());
  std::string enc;
  bool space = false;
  long h = 0, t = 1, w = 0;
  while (h < n) {
    // Keeps the search window within 2047 bytes before h.
    if (h - w > 2047) w = h - 2047;
    const long len = t - h;
    long found = -1;
    for (long p = w; p + len <= t; ++p)
      if (std::memcmp(b + p, b + h, std::size_t(len)) == 0) {
        found = p;
        break;
      }
    if (found < 0) throw std::runtime_error("no occurrence");
    // An earlier occurrence means [h, t) can still grow; w keeps where it was found. Growth stops
    // after 11 bytes and before the last byte of the record.
    if (found < h && len <= 10 && t != n) {
      w = found;
    } else {
      // A length of 4 or more is reached only by growing, so the len - 1 bytes before t occur at
      // w; shorter ones give h as a literal.
      if (len < 4) {
        RefEmit(enc, std::uint8_t(b[h]), space);
        h += 1;
      } else {
        if (space) {
          enc.push_back(0x20);
          space = false;
        }
        // For "abcabcX": after three literals, "abc" at h = 3 is found at 0 and "abcX" is not, so
        // dist 3 and code 0 give bytes 0x80 0x18.
        const long dist = h - w, code = len - 1 - 3;
        if (dist < 1 || dist > 2047 || code > 7) throw std::runtime_error("dist overflow");
        const unsigned v = unsigned(dist * 8 + code);
        enc.push_back(char(0x80 + (v >> 8)));
        enc.push_back(char(v & 0xFF));
        // The copy covers [h, t - 1); t then grows by one again, so the next search starts at two
        // bytes.
        h = t - 1;
      }
      w = 0;
    }
    if (t != n) ++t;
  }
  if (space) enc.push_back(0x20);
  return RefMergeEscapes(enc);
}

// Control-byte removal by the rule of the format (for the expected text).
inline std::string RefStrip(const std::string& rec) {
  unsigned char nl = 0;
  for (std::size_t i = 0; i < rec.size(); ++i) {
    if (rec[i] == '\r') {
      // The first line end sets the kept newline: CR LF keeps LF and drops CR, a lone CR keeps CR.
      // With no line end nl stays 0, so NUL bytes are kept.
      nl = (i + 1 < rec.size() && rec[i + 1] == '\n') ? '\n' : '\r';
      break;
    }
    if (rec[i] == '\n') {
      nl = '\n';
      break;
    }
  }
  std::string out;
  for (char ch : rec) {
    const unsigned char c = std::uint8_t(ch);
    // Other bytes below 0x20 are dropped; tab and 0x7F stay.
    if (c > 0x1F || c == '\t' || c == nl) out.push_back(ch);
  }
  return out;
}

// Mixed Japanese/ASCII text of about `bytes` bytes with CR LF line ends,
// repeated words, runs of blanks and rules, numbers and a few stray bytes.
inline std::string MixedText(std::size_t bytes, unsigned seed = 1) {
  static const char* kJa[] = {"日本語", "文書", "の", "を", "は", "が", "ニュース", "天気予報", "東京都",
                              "本日", "晴れ", "ときどき", "くもり", "。", "、", "「", "」", "ﾊﾝｶｸｶﾅ",
                              "表示", "整形", "ソフトウェア", "会議室", "掲示板", "１２３", "ＡＢＣ", "━━━━",
                              "■", "　", "①", "髙", "ソ", "表", "能"};
  static const char* kEn[] = {"the", "news", "of", "Palm", "document", "reader", "HotSync", "install",
                              "http://www.example.com/", "From:", "Date:", "2004/05/06", "12:34", "-",
                              "=====", "  ", "\t", "a", "I", "x86", "@", "\\", "|", "[]"};
  std::vector<std::string> ja;
  // Converted to Shift-JIS, the encoding the records hold.
  for (const char* w : kJa) ja.push_back(platform::Utf8ToSjis(w));
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    // Of each 100 picks: 45 Japanese words, 40 English words with a space, 10 CR LF, 3 numbers, 2
    // arbitrary bytes; one seed always gives the same text.
    const unsigned r = rng() % 100;
    if (r < 45) {
      text += ja[rng() % ja.size()];
    } else if (r < 85) {
      text += kEn[rng() % (sizeof kEn / sizeof *kEn)];
      text += ' ';
    } else if (r < 95) {
      text += "\r\n";
    } else if (r < 98) {
      text += std::to_string(rng() % 100000);
    } else {
      text += char(rng() % 256);  // any byte, control bytes included
    }
  }
  // Cut to exactly `bytes`, which can split a two-byte character or a CR LF at the end.
  text.resize(bytes);
  return text;
}

}  // namespace palmdoc_ref
