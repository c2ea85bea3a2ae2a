#include "platform/Codec.h"

#include <iconv.h>

#include "platform/Sjis.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace platform {

std::string ConvertEncoding(std::string_view in, const char* from, const char* to,
                            std::size_t* unmapped) {
  std::size_t bad = 0;
  std::string out;
  // A character that cannot be converted is skipped whole, so it gives one "?".
  const std::string fromName = SjisToUpperAscii(from);
  const bool fromSjis = fromName == "CP932" || fromName == "WINDOWS-31J";
  const bool fromUtf8 = fromName == "UTF-8" || fromName == "UTF8";
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (unmapped) *unmapped = 0;
    return std::string(in);
  }
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // EILSEQ or EINVAL: skip one input character and emit "?".
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t skip = 1;
    if (fromSjis && srcLeft >= 2 &&
        IsSjisPair(static_cast<unsigned char>(src[0]), static_cast<unsigned char>(src[1])))
      skip = 2;
    else if (fromUtf8) {
      unsigned char c = static_cast<unsigned char>(src[0]);
      std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      skip = 1;
      while (skip < want && skip < srcLeft &&
             (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
        ++skip;
    }
    src += skip;
    srcLeft -= skip;
    if (out.size() - used < 8) out.resize(out.size() * 2 + 16);
    out[used++] = '?';
    ++bad;
  }
  // Flush any shift state.
  for (;;) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r == static_cast<std::size_t>(-1) && errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    break;
  }
  iconv_close(cd);
  out.resize(used);
  if (unmapped) *unmapped = bad;
  return out;
}

bool CanConvertToSjis(const std::string& from) {
  iconv_t cd = iconv_open("CP932", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

std::string SjisToUtf8(std::string_view sjis, std::size_t* unmapped) {
  return ConvertEncoding(sjis, "CP932", "UTF-8", unmapped);
}

std::string Utf8ToSjis(std::string_view utf8, std::size_t* unmapped) {
  return ConvertEncoding(utf8, "UTF-8", "CP932", unmapped);
}

QString SjisToQ(std::string_view sjis) {
  std::string u = SjisToUtf8(sjis);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string QToSjis(const QString& text, std::size_t* unmapped) {
  QByteArray u = text.toUtf8();
  return Utf8ToSjis(std::string_view(u.constData(), static_cast<std::size_t>(u.size())),
                    unmapped);
}

}  // namespace platform

const std::string& J(const char* utf8) {
  static std::mutex m;
  static std::unordered_map<std::string, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, platform::Utf8ToSjis(utf8)).first;
  return it->second;
}
