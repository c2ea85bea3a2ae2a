#include "docbuild/PalmDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/FileIo.h"

#include "platform/FileIo.h"

namespace {

constexpr int kWindow = 2047;   // farthest copy distance
constexpr int kMaxCopy = 10;    // longest copy
constexpr int kHashBits = 13;

inline unsigned Hash3(const unsigned char* p) {
  std::uint32_t v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Emits one byte by the literal rule (no space folding).
inline void EmitPlain(std::string& out, unsigned char c) {
  if ((c >= 0x01 && c <= 0x08) || c >= 0x80) out.push_back(0x01);
  out.push_back(static_cast<char>(c));
}

// Joins runs of one-byte escapes (0x01 b) into escapes of up to 8 bytes.
std::string MergeEscapes(const std::string& enc) {
  std::string out;
  out.reserve(enc.size());
  const std::size_t n = enc.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(enc[i]);
    if (c >= 0x80 && c <= 0xBF && i + 1 < n) {
      out.append(enc, i, 2);
      i += 2;
    } else if (c == 0x01 && i + 1 < n) {
      std::size_t countAt = out.size();
      out.append(enc, i, 2);
      i += 2;
      int count = 1;
      while (count < 8 && i + 1 < n && static_cast<unsigned char>(enc[i]) == 0x01) {
        out.push_back(enc[i + 1]);
        ++out[countAt];
        ++count;
        i += 2;
      }
    } else {
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

std::string Format(const char* fmt, long long a, long long b = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}


}  // namespace

void WriteU16BE(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

void WriteU32BE(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>((v >> 16) & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}

void EmitDocByte(std::string& out, unsigned char c, bool& spaceHeld) {
  if (spaceHeld) {
    spaceHeld = false;
    if (c >= 0x40 && c <= 0x7F) {
      out.push_back(static_cast<char>(c ^ 0x80));
      return;
    }
    out.push_back(0x20);
    EmitPlain(out, c);
    return;
  }
  if (c == 0x20) {
    spaceHeld = true;
    return;
  }
  EmitPlain(out, c);
}

void StripControlChars(tBuf& buf) {
  std::string& d = buf.data;
  if (buf.newline == 0) {
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (d[i] == '\r') {
        buf.newline = (i + 1 < d.size() && d[i + 1] == '\n') ? '\n' : '\r';
        break;
      }
      if (d[i] == '\n') {
        buf.newline = '\n';
        break;
      }
    }
  }
  const unsigned char nl = buf.newline;
  std::size_t j = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(d[i]);
    if (c > 0x1F || c == '\t' || c == nl) d[j++] = static_cast<char>(c);
  }
  d.resize(j);
}

// The greedy search lengthens the test string one byte at a time while an
// earlier occurrence exists in the window, each new search starting at the
// previous occurrence; so its choice at each position is the earliest
// occurrence of the longest match, capped at 10 bytes and at one byte before
// the record's end. Candidates come from hash chains over 3-byte prefixes,
// walked earliest-first, which gives the same choice without rescanning the
// window.
bool CompressDocRecord(tBuf& buf, std::string& message) {
  const std::string& src = buf.data;
  const int n = static_cast<int>(src.size());
  const unsigned char* d = reinterpret_cast<const unsigned char*>(src.data());
  std::string enc;
  enc.reserve(static_cast<std::size_t>(n) * 2 + 2);

  std::vector<int> first(std::size_t(1) << kHashBits, -1), last(std::size_t(1) << kHashBits, -1);
  std::vector<int> next(static_cast<std::size_t>(n > 0 ? n : 1), -1);
  int inserted = 0;  // positions below this are in the chains
  bool space = false;

  int h = 0;
  while (h < n) {
    const int cap = std::min(kMaxCopy, n - 1 - h);
    int bestLen = 0, bestPos = -1;
    if (cap >= 3) {
      for (; inserted < h; ++inserted) {
        if (inserted + 2 >= n) break;
        unsigned b = Hash3(d + inserted);
        next[inserted] = -1;
        if (first[b] < 0) {
          first[b] = inserted;
        } else {
          next[last[b]] = inserted;
        }
        last[b] = inserted;
      }
      const int windowStart = h > kWindow ? h - kWindow : 0;
      unsigned b = Hash3(d + h);
      int p = first[b];
      while (p >= 0 && p < windowStart) p = next[p];
      first[b] = p;
      if (p < 0) last[b] = -1;
      for (; p >= 0 && p < h; p = next[p]) {
        if (d[p] != d[h] || d[p + 1] != d[h + 1] || d[p + 2] != d[h + 2]) continue;
        int len = 3;
        while (len < cap && d[p + len] == d[h + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestPos = p;
          if (len == cap) break;
        }
      }
    }
    if (bestLen >= 3) {
      if (space) {
        enc.push_back(0x20);
        space = false;
      }
      const int dist = h - bestPos;
      if (dist < 1 || dist > kWindow || bestLen > kMaxCopy) {
        message = "\n!! error dist overflow";
        return false;
      }
      const unsigned value = static_cast<unsigned>(dist) * 8 + static_cast<unsigned>(bestLen - 3);
      enc.push_back(static_cast<char>(0x80 + (value >> 8)));
      enc.push_back(static_cast<char>(value & 0xFF));
      h += bestLen;
    } else {
      EmitDocByte(enc, d[h], space);
      ++h;
    }
  }
  if (space) enc.push_back(0x20);
  buf.data = MergeEscapes(enc);
  return true;
}

std::string BuildPalmDocImage(std::string_view text, std::string_view name, bool keepControlBytes,
                              bool uncompressed, const PalmDocProgress& progress) {
  const std::size_t size = text.size();
  const std::size_t n = (size + kPalmDocRecordSize - 1) / kPalmDocRecordSize;
  std::string out;
  out.reserve(80 + 8 * (n + 1) + 16 + size + size / 8);

  // Header.
  std::size_t nameLen = 0;
  while (nameLen < name.size() && nameLen < 31 && name[nameLen] != '\0') ++nameLen;
  out.append(name.substr(0, nameLen));
  out.append(32 - nameLen, '\0');
  WriteU16BE(out, 0);                 // attributes
  WriteU16BE(out, 0);                 // version
  out.append("\x06\xD1\x44\xAE", 4);  // creation date
  out.append("\x06\xD1\x44\xAE", 4);  // modification date
  WriteU32BE(out, 0);                 // last backup
  WriteU32BE(out, 0);                 // modification number
  WriteU32BE(out, 0);                 // application info
  WriteU32BE(out, 0);                 // sort info
  out.append("TEXt", 4);
  out.append("REAd", 4);
  WriteU32BE(out, 0);  // unique ID seed
  WriteU32BE(out, 0);  // next record list
  WriteU16BE(out, static_cast<std::uint16_t>(n + 1));

  // Record list (offsets filled in as the records are written), then 2 zero bytes.
  const std::size_t listAt = out.size();
  for (std::size_t k = 0; k <= n; ++k) {
    WriteU32BE(out, 0);
    WriteU32BE(out, static_cast<std::uint32_t>(0x406F8000u + k));
  }
  WriteU16BE(out, 0);
  auto setOffset = [&](std::size_t k, std::size_t offset) {
    std::string be;
    WriteU32BE(be, static_cast<std::uint32_t>(offset));
    out.replace(listAt + 8 * k, 4, be);
  };

  // Record 0.
  setOffset(0, out.size());
  WriteU16BE(out, uncompressed ? 1 : 2);
  WriteU16BE(out, 0);
  WriteU32BE(out, static_cast<std::uint32_t>(size));
  WriteU16BE(out, static_cast<std::uint16_t>(n));
  WriteU16BE(out, static_cast<std::uint16_t>(kPalmDocRecordSize));
  WriteU32BE(out, 0);

  std::string ignored;
  for (std::size_t k = 1; k <= n; ++k) {
    setOffset(k, out.size());
    tBuf buf;
    buf.data.assign(text.substr((k - 1) * kPalmDocRecordSize, kPalmDocRecordSize));
    if (!keepControlBytes) StripControlChars(buf);
    if (!uncompressed) CompressDocRecord(buf, ignored);
    out.append(buf.data);
    if (progress) progress(Format("converting record %lld of %lld", static_cast<long long>(k),
                                  static_cast<long long>(n)));
  }
  return out;
}

int ConvertTextToPalmDoc(int argc, const char* const* argv, std::string& message,
                         const PalmDocProgress& progress) {
  message.clear();
  bool keepControl = false, uncompressed = false;
  int i = 1;
  for (; i < argc && argv[i] && (argv[i][0] == '-' || argv[i][0] == '\\'); ++i) {
    if (argv[i][1] == 'b') keepControl = true;
    if (argv[i][1] == 'n') uncompressed = true;
  }
  if (i + 2 >= argc || !argv[i] || !argv[i + 1] || !argv[i + 2]) {
    message = "problem opening files in:0 out:0";
    return 1;
  }
  const std::string inPath = argv[i], outPath = argv[i + 1];
  const std::string name = argv[i + 2];

  // The input is read whole before anything is written, so a file that
  // changes meanwhile cannot leave the records out of step with the header.
  std::optional<std::string> text = platform::ReadWholeFile(inPath);
  std::string tmp;
  int fd = platform::CreateTempBeside(outPath, tmp);
  if (!text || fd < 0) {
    if (fd >= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
    }
    message = Format("problem opening files in:%llx out:%llx", text ? 1 : 0, fd >= 0 ? 1 : 0);
    return 1;
  }
  // The record count and the record offsets are 16- and 32-bit fields.
  const std::size_t records = (text->size() + kPalmDocRecordSize - 1) / kPalmDocRecordSize;
  if (records + 1 > 0xFFFF) {
    ::close(fd);
    ::unlink(tmp.c_str());
    message = Format("input too large for one document: %lld bytes", static_cast<long long>(text->size()));
    return 1;
  }

  const std::string image = BuildPalmDocImage(*text, name, keepControl, uncompressed, progress);
  bool ok = platform::WriteAll(fd, image) && platform::FlushDocument(fd, outPath);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) {
    struct stat st {};
    if (::stat(outPath.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
    if (::rename(tmp.c_str(), outPath.c_str()) != 0) {
      ok = false;
      err = errno;
    }
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    message = Format("file write error %lld", err);
    return 1;
  }
  return 0;
}
