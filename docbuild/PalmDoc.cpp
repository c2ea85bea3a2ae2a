#include "docbuild/PalmDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/FileIo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kWindow = 2047;  // farthest copy distance
constexpr int kMaxCopy = 10;   // longest copy
constexpr int kPad = 16;       // zero bytes after a record's bytes in the work buffer
constexpr std::uint64_t kOnes = 0x0101010101010101u;

inline std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The leading bytes at a position, for counting how many of them another
// position repeats, up to `cap` (at most 10).
#if defined(__SSE2__)
struct Head {
  Head(const unsigned char* p, int cap)
      : v(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), mask((1u << cap) - 1) {}
  int Equal(const unsigned char* q) const {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // The equal bytes below the cap, plus one: its lowest set bit is the
    // first byte that differs, or the cap.
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, w)));
    return std::countr_zero((equal & mask) + 1);
  }
  __m128i v;
  unsigned mask;
};
#else
// Number of equal leading bytes (0-7) of two 8-byte strings, given their
// XOR; 7 also when all 8 are equal.
inline int Equal7(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(x | (std::uint64_t(1) << 63)) >> 3;
  else
    return std::countl_zero(x | 1u) >> 3;
}
struct Head {
  Head(const unsigned char* p, int cap) : v0(Load64(p)), v7(Load64(p + 7)), cap(cap) {}
  int Equal(const unsigned char* q) const {
    const int l0 = Equal7(Load64(q) ^ v0);
    const int l7 = Equal7(Load64(q + 7) ^ v7);
    return std::min(l0 + (l7 & -static_cast<int>(l0 == 7)), cap);
  }
  std::uint64_t v0, v7;
  int cap;
};
#endif

// Hash of the 3 bytes at p (any fixed function of them will do: every
// candidate is compared byte for byte): the top bits of a sum of 16-bit
// products, which SSE2 forms for eight positions at once.
constexpr int kHashBits = 13;
constexpr std::uint16_t kHashK0 = 0x9E37, kHashK1 = 0x79B9, kHashK2 = 0x7F4B;
inline unsigned Hash3(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] * kHashK0 + p[1] * kHashK1 + p[2] * kHashK2) >> (16 - kHashBits);
}

// Hashes the positions 0 to n - 1 into hash (which has room for n rounded up
// to 8); the bytes may be read up to 10 past n rounded up to 8.
inline void HashPositions(const unsigned char* d, long n, std::uint16_t* hash) {
  long p = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k0 = _mm_set1_epi16(static_cast<short>(kHashK0)), k1 = _mm_set1_epi16(static_cast<short>(kHashK1)),
                k2 = _mm_set1_epi16(static_cast<short>(kHashK2));
  for (; p < n; p += 8) {
    const __m128i b0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + p)), zero);
    const __m128i b1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + p + 1)), zero);
    const __m128i b2 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + p + 2)), zero);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(b0, k0), _mm_mullo_epi16(b1, k1)),
                                      _mm_mullo_epi16(b2, k2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hash + p), _mm_srli_epi16(sum, 16 - kHashBits));
  }
#endif
  for (; p < n; ++p) hash[p] = static_cast<std::uint16_t>(Hash3(d + p));
}

// Emits one byte by the literal rule (no space folding).
inline void EmitPlain(std::string& out, unsigned char c) {
  if ((c >= 0x01 && c <= 0x08) || c >= 0x80) out.push_back(0x01);
  out.push_back(static_cast<char>(c));
}

// The line-break byte of a record: its first line break decides (CR LF -> LF,
// CR -> CR, LF -> LF); 0 when it has none.
unsigned char ChooseNewline(const unsigned char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\r') return (i + 1 < n && s[i + 1] == '\n') ? '\n' : '\r';
    if (s[i] == '\n') return '\n';
  }
  return 0;
}

// Copies the bytes that control-byte removal keeps from src to dst (which may
// be src itself); returns how many were kept. Sixteen bytes of which none is
// removed are copied at once, and so are those before the first one removed
// (the line ends of a text are mostly kept: only the CR of a CR LF goes).
// With `spare` (dst is another buffer with sixteen bytes of room past n),
// the bytes between removed ones are copied sixteen at a time too.
std::size_t CopyKept(const unsigned char* src, std::size_t n, unsigned char nl, unsigned char* dst,
                     bool spare = false) {
  std::size_t i = 0, j = 0;
  auto keep = [&](unsigned char c) {
    dst[j] = c;
    j += (c > 0x1F) | (c == '\t') | (c == nl);
  };
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(0x1F), tab = _mm_set1_epi8('\t'), newline = _mm_set1_epi8(static_cast<char>(nl));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(x, top), top);  // 0x00-0x1F
    const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, newline));
    auto removed = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(kept, control)));
    // j <= i: the block's bytes are all read (into x) before any is written,
    // and nothing past them is written.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j), x);
    if (removed == 0) {
      j += 16;
      continue;
    }
    alignas(16) unsigned char block[32] = {};
    _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
    unsigned k = static_cast<unsigned>(std::countr_zero(removed));
    j += k;
    if (!spare) {
      for (++k; k < 16; ++k) keep(block[k]);
      continue;
    }
    // Each run after a removed byte is stored whole: the next store or the
    // bytes of the next block write over what lies past its end (at most
    // fifteen bytes past this block's kept bytes, in the spare room). The run
    // is read from the source where sixteen bytes are there to read: read
    // back from the block just stored, it waits for that store to finish.
    for (removed &= removed - 1;;) {
      const unsigned from = k + 1;
      const unsigned char* run = i + from + 16 <= n ? src + i + from : block + from;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j), _mm_loadu_si128(reinterpret_cast<const __m128i*>(run)));
      if (removed == 0) {
        j += 16 - from;
        break;
      }
      k = static_cast<unsigned>(std::countr_zero(removed));
      removed &= removed - 1;
      j += k - from;
    }
  }
#endif
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t x = Load64(src + i);
    if (((x - kOnes * 0x20) & ~x & (kOnes * 0x80)) == 0) {  // no byte below 0x20
      std::memcpy(dst + j, &x, 8);
      j += 8;
    } else {
      for (std::size_t k = 0; k < 8; ++k) keep(src[i + k]);
    }
  }
  for (; i < n; ++i) keep(src[i]);
  return j;
}

// Encodes records one after another in buffers that outlive a record, so
// that a record costs no allocation.
class RecordEncoder {
 public:
  // Takes a record's bytes into the work buffer, without control bytes
  // unless keepControlBytes (the record's newline chosen as in StripControlChars).
  void Load(const unsigned char* src, std::size_t n, bool keepControlBytes) {
    Reserve(n);
    if (keepControlBytes) {
      if (n) std::memcpy(work_.data(), src, n);
    } else {
      n = CopyKept(src, n, ChooseNewline(src, n), work_.data(), true);
    }
    n_ = n;
    std::memset(work_.data() + n, 0, kPad);
  }

  const unsigned char* Data() const { return work_.data(); }
  std::size_t Size() const { return n_; }

  // Compresses the loaded record into Output(); returns its length, or -1 with
  // a message when an invariant of the encoder fails.
  long Compress(std::string& message) {
    return CompressAs(message, chains_);
  }
  const unsigned char* Output() const { return out_.data(); }

 private:
  void Reserve(std::size_t n) {
    if (work_.size() < n + kPad) work_.resize(n + kPad);
    // Before merging, an encoded byte takes at most 2 bytes, plus a held space.
    if (out_.size() < 2 * n + kPad) out_.resize(2 * n + kPad);
    if (hash_.size() < n + 8) hash_.resize(n + 8);
  }

  // Hash chains over 3-byte prefixes, walked earliest first: the earliest
  // position of each bucket not yet passed by the window, and each
  // position's successor. The chains hold every position that can start a
  // copy, so a walk ends at the position being encoded; what lies past the
  // last position of a chain is never read.
  template <class Pos>
  struct Chains {
    std::vector<Pos> first, next;
  };
  template <class Pos>
  long CompressAs(std::string& message, Chains<Pos>& chains);

  std::vector<unsigned char> work_, out_;
  std::size_t n_ = 0;
  std::vector<std::uint16_t> hash_;  // bucket of each position
  // 32-bit entries: the chains are built with a load and two stores for
  // every position, which go faster in whole words than in halves.
  Chains<std::int32_t> chains_;
};

// The greedy search lengthens the test string one byte at a time while an
// earlier occurrence exists in the window, each new search starting at the
// previous occurrence; so its choice at each position is the earliest
// occurrence of the longest match, capped at 10 bytes and at one byte before
// the record's end. Candidates come from hash chains over 3-byte prefixes,
// walked earliest-first, which gives the same choice without rescanning the
// window. Runs of escaped bytes are joined into escapes of up to 8 bytes as
// they are written.
template <class Pos>
long RecordEncoder::CompressAs(std::string& message, Chains<Pos>& chains) {
  const long n = static_cast<long>(n_);
  const unsigned char* const d = work_.data();
  unsigned char* const outStart = out_.data();
  unsigned char* o = outStart;
  // The count byte of the last escape run: the run is still open while
  // nothing was written after it, and takes bytes while its count is below 8.
  // It starts at a spare last byte of 0xFF, which no run can reach.
  std::size_t runAt = out_.size() - 1;
  outStart[runAt] = 0xFF;
  bool space = false;

  // Chain every position that can start a copy (at most n - 4, the last one
  // with 3 bytes to copy and one after them), the latest first, so that each
  // bucket's head ends at its earliest position. Buckets are not cleared
  // between records: each bucket a search looks in holds the position
  // searched, so its head was set by this record; the tail of each chain,
  // left from an earlier record, lies past every position searched.
  if (chains.first.empty()) chains.first.resize(std::size_t(1) << kHashBits);
  if (chains.next.size() < n_ + 1) chains.next.resize(n_ + 1);
  Pos* const first = chains.first.data();
  Pos* const next = chains.next.data();
  std::uint16_t* const hash = hash_.data();
  HashPositions(d, n - 3, hash);
  long p = n - 4;
  for (; p >= 3; p -= 4) {
    const unsigned b0 = hash[p], b1 = hash[p - 1], b2 = hash[p - 2], b3 = hash[p - 3];
    next[p] = first[b0];
    first[b0] = static_cast<Pos>(p);
    next[p - 1] = first[b1];
    first[b1] = static_cast<Pos>(p - 1);
    next[p - 2] = first[b2];
    first[b2] = static_cast<Pos>(p - 2);
    next[p - 3] = first[b3];
    first[b3] = static_cast<Pos>(p - 3);
  }
  for (; p >= 0; --p) {
    const unsigned b = hash[p];
    next[p] = first[b];
    first[b] = static_cast<Pos>(p);
  }

  // Encodes the position h whose copies are capped at cap bytes: false when
  // an invariant fails. Inlined at both calls, so that the first is made for
  // a cap of 10.
  long h = 0;
  const auto encode = [&](const int cap) __attribute__((always_inline)) {
    int bestLen = 2;
    long bestPos = 0;
    if (cap >= 3) {
      // Positions the window has passed leave the head of their bucket when
      // it is next searched. The walk ends at h itself, which is in the chain.
      const long windowStart = h - kWindow;
      Pos* const bucket = first + hash[h];
      long g = *bucket;
      if (g < windowStart) {
        do g = next[g];
        while (g < windowStart);
        *bucket = static_cast<Pos>(g);
      }
      const Head head(d + h, cap);
      for (; g < h; g = next[g]) {
        const int len = head.Equal(d + g);
        if (len > bestLen) {
          bestLen = len;
          bestPos = g;
          if (len == cap) break;
        }
      }
    }
    if (bestLen >= 3) {
      if (space) {
        *o++ = 0x20;
        space = false;
      }
      const long dist = h - bestPos;
      if (static_cast<unsigned long>(dist - 1) >= static_cast<unsigned long>(kWindow) || bestLen > kMaxCopy)
        return false;
      const unsigned value = 0x8000u + static_cast<unsigned>(dist) * 8 + static_cast<unsigned>(bestLen - 3);
      o[0] = static_cast<unsigned char>(value >> 8);
      o[1] = static_cast<unsigned char>(value);
      o += 2;
      h += bestLen;
      return true;
    }
    // One literal byte: a held space folds into a following 0x40-0x7F byte,
    // 0x01-0x08 and 0x80-0xFF are escaped, joining the open escape run while
    // it holds fewer than 8 bytes.
    const unsigned char c = d[h++];
    if (space) {
      space = false;
      if (c >= 0x40 && c <= 0x7F) {
        *o++ = static_cast<unsigned char>(c ^ 0x80);
        return true;
      }
      *o++ = 0x20;
    } else if (c == 0x20) {
      space = true;
      return true;
    }
    // Written without branches, since the kind of byte changes with the text
    // from one byte to the next.
    const unsigned esc = static_cast<unsigned>(c - 1u < 8u) | static_cast<unsigned>(c >= 0x80);
    const std::size_t at = static_cast<std::size_t>(o - outStart);
    const unsigned count = outStart[runAt];
    const unsigned join = esc & static_cast<unsigned>(runAt + 1 + count == at) & static_cast<unsigned>(count < 8);
    const unsigned start = esc & (join ^ 1u);
    outStart[runAt] = static_cast<unsigned char>(count + join);
    o[0] = static_cast<unsigned char>(c ^ ((c ^ 0x01u) & (0u - start)));
    o[1] = c;
    runAt ^= (runAt ^ at) & (std::size_t(0) - start);
    o += 1 + start;
    return true;
  };
  // Copies are capped at 10 bytes up to 11 bytes before the end, then at one
  // byte before the end.
  bool ok = true;
  while (ok && h < n - kMaxCopy) ok = encode(kMaxCopy);
  while (ok && h < n) ok = encode(static_cast<int>(std::min<long>(kMaxCopy, n - 1 - h)));
  if (!ok) {
    message = "\n!! error dist overflow";
    return -1;
  }
  if (space) *o++ = 0x20;
  return o - outStart;
}

RecordEncoder& Encoder() {
  thread_local RecordEncoder encoder;
  return encoder;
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
  unsigned char* p = reinterpret_cast<unsigned char*>(d.data());
  if (buf.newline == 0) buf.newline = ChooseNewline(p, d.size());
  d.resize(CopyKept(p, d.size(), buf.newline, p));
}

bool CompressDocRecord(tBuf& buf, std::string& message) {
  RecordEncoder& enc = Encoder();
  enc.Load(reinterpret_cast<const unsigned char*>(buf.data.data()), buf.data.size(), true);
  const long len = enc.Compress(message);
  if (len < 0) return false;
  buf.data.assign(reinterpret_cast<const char*>(enc.Output()), static_cast<std::size_t>(len));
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

  RecordEncoder& enc = Encoder();
  std::string ignored;
  for (std::size_t k = 1; k <= n; ++k) {
    setOffset(k, out.size());
    const std::string_view block = text.substr((k - 1) * kPalmDocRecordSize, kPalmDocRecordSize);
    enc.Load(reinterpret_cast<const unsigned char*>(block.data()), block.size(), keepControlBytes);
    if (uncompressed) {
      out.append(reinterpret_cast<const char*>(enc.Data()), enc.Size());
    } else {
      const long len = enc.Compress(ignored);
      if (len >= 0)
        out.append(reinterpret_cast<const char*>(enc.Output()), static_cast<std::size_t>(len));
      else
        out.append(reinterpret_cast<const char*>(enc.Data()), enc.Size());
    }
    if (progress) progress(Format("converting record %lld of %lld", static_cast<long long>(k),
                                  static_cast<long long>(n)));
  }
  return out;
}

namespace {

// Writes the database of a text of textSize bytes (none when the text could
// not be read) into a temporary file beside outPath (tmp, open as fd) and
// starts it on its way to the disk; image gives its bytes once the file and
// the size have passed their checks. Nonzero with a message on failure, when
// no file is left.
void Tell(PalmDocFault* fault, PalmDocFault::Kind kind, int error) {
  if (fault) *fault = PalmDocFault{kind, error};
}

// errno tells why a text that could not be read was not read.
int BeginDatabase(bool haveText, std::size_t textSize, const std::string& outPath,
                  const std::function<std::string()>& image, int& fd, std::string& tmp, std::string& message,
                  PalmDocFault* fault) {
  const int readError = haveText ? 0 : errno;
  fd = platform::CreateTempBeside(outPath, tmp);
  if (!haveText || fd < 0) {
    if (!haveText) Tell(fault, PalmDocFault::kTextUnreadable, readError);
    else Tell(fault, PalmDocFault::kFileUnwritable, errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
    }
    message = Format("problem opening files in:%llx out:%llx", haveText ? 1 : 0, fd >= 0 ? 1 : 0);
    fd = -1;
    return 1;
  }
  // The record count and the record offsets are 16- and 32-bit fields.
  if (!PalmDocHolds(textSize)) {
    ::close(fd);
    ::unlink(tmp.c_str());
    fd = -1;
    message = Format("input too large for one document: %lld bytes", static_cast<long long>(textSize));
    Tell(fault, PalmDocFault::kTextTooLarge, 0);
    return 1;
  }
  const std::string bytes = image();
  if (!platform::WriteAll(fd, bytes)) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fd = -1;
    message = Format("file write error %lld", err);
    Tell(fault, PalmDocFault::kFileUnwritable, err);
    return 1;
  }
  // Only a start: FinishDatabase's flush waits for what is still on its way.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return 0;
}

// Flushes the database that BeginDatabase wrote and renames it over outPath,
// keeping the permission of a file there. Nonzero with a message on failure,
// when the temporary file is gone and outPath as it was.
int FinishDatabase(int fd, const std::string& tmp, const std::string& outPath, std::string& message,
                   PalmDocFault* fault) {
  bool ok = platform::FlushDocument(fd, outPath);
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
    Tell(fault, PalmDocFault::kFileUnwritable, err);
    return 1;
  }
  return 0;
}

// Both steps at once.
int WriteDatabase(bool haveText, std::size_t textSize, const std::string& outPath,
                  const std::function<std::string()>& image, std::string& message, PalmDocFault* fault) {
  int fd = -1;
  std::string tmp;
  if (BeginDatabase(haveText, textSize, outPath, image, fd, tmp, message, fault) != 0) return 1;
  return FinishDatabase(fd, tmp, outPath, message, fault);
}

}  // namespace

bool PalmDocHolds(std::size_t textSize) {
  const std::size_t records = (textSize + kPalmDocRecordSize - 1) / kPalmDocRecordSize;
  return records + 1 <= 0xFFFF;
}

int ConvertTextToPalmDoc(int argc, const char* const* argv, std::string& message,
                         const PalmDocProgress& progress, PalmDocFault* fault) {
  message.clear();
  Tell(fault, PalmDocFault::kNone, 0);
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
  const std::optional<std::string> text = platform::ReadWholeFile(inPath);
  return WriteDatabase(text.has_value(), text ? text->size() : 0, outPath,
                       [&] { return BuildPalmDocImage(*text, name, keepControl, uncompressed, progress); }, message,
                       fault);
}

int WritePalmDocImage(std::string image, std::size_t textSize, const std::string& outPath, std::string& message,
                      PalmDocFault* fault) {
  message.clear();
  Tell(fault, PalmDocFault::kNone, 0);
  return WriteDatabase(true, textSize, outPath, [&] { return std::move(image); }, message, fault);
}

PalmDocImageWrite::~PalmDocImageWrite() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(tmp_.c_str());
}

int PalmDocImageWrite::Begin(std::string image, std::size_t textSize, const std::string& outPath,
                             std::string& message, PalmDocFault* fault) {
  message.clear();
  Tell(fault, PalmDocFault::kNone, 0);
  path_ = outPath;
  return BeginDatabase(true, textSize, outPath, [&] { return std::move(image); }, fd_, tmp_, message, fault);
}

int PalmDocImageWrite::Finish(std::string& message, PalmDocFault* fault) {
  message.clear();
  Tell(fault, PalmDocFault::kNone, 0);
  const int fd = fd_;
  fd_ = -1;
  return FinishDatabase(fd, tmp_, path_, message, fault);
}
