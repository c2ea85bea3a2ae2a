#include "patrol/UrlHelpers.h"

#include "html/HtmlToText.h"
#include "platform/Sjis.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The position after the "//" of a scheme ("http://" -> 7); npos without one.
std::size_t AfterScheme(std::string_view url) {
  const std::size_t p = url.find("://");
  if (p == std::string_view::npos || url.substr(0, p).find('/') != std::string_view::npos)
    return std::string_view::npos;
  return p + 3;
}

// The length of the scheme that begins an address ("javascript" in
// "javascript:f()"), or 0 when it begins with none.
std::size_t SchemeLength(std::string_view url) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (url.empty() || !letter(url[0])) return 0;
  std::size_t i = 1;
  while (i < url.size() &&
         (letter(url[i]) || (url[i] >= '0' && url[i] <= '9') || url[i] == '+' || url[i] == '-' || url[i] == '.'))
    ++i;
  return i < url.size() && url[i] == ':' ? i : 0;
}

// An address without its query and fragment, where a "/" names no folder
// ("list.cgi?dir=a/b", "page.html#/top"). Texts without a scheme stay whole.
std::string_view PathPart(std::string_view url) {
  const std::size_t after = AfterScheme(url);
  if (after == std::string_view::npos) return url;
  return url.substr(0, url.find_first_of("?#", after));
}

}  // namespace

bool NamesNoPage(std::string_view address) {
  std::string scheme(address.substr(0, SchemeLength(address)));
  for (char& c : scheme) c = LowerAscii(c);
  return !scheme.empty() && scheme != "http" && scheme != "https" && scheme != "file";
}

std::string ResolveSchemeRelativeUrl(std::string_view pageUrl, std::string_view link) {
  const std::size_t scheme = SchemeLength(pageUrl);
  if (scheme == 0) return {};
  return std::string(pageUrl.substr(0, scheme + 1)) + std::string(link);
}

std::size_t FragmentStart(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); i += platform::SjisCharLen(url, i)) {
    if (url[i] != '#') continue;
    // "&#", digits and ";": a reference, which the fetch decodes.
    std::size_t e = i + 1;
    while (e < url.size() && url[e] >= '0' && url[e] <= '9') ++e;
    if (i > 0 && url[i - 1] == '&' && e > i + 1 && e < url.size() && url[e] == ';') continue;
    return i;
  }
  return std::string_view::npos;
}

std::string GetUrlDirectory(std::string_view url) {
  url = PathPart(url);
  const std::size_t slash = url.rfind('/');
  if (slash == std::string_view::npos) return {};
  // Only the scheme's "//" left: an address without a path, whose folder is
  // the site's top ("http://host?q" -> "http://host/").
  if (slash + 1 == AfterScheme(url)) return std::string(url) + "/";
  return std::string(url.substr(0, slash + 1));
}

std::string GetUrlRoot(std::string_view url) {
  // The host ends at the first "/", "?" or "#" after the scheme.
  if (const std::size_t after = AfterScheme(url); after != std::string_view::npos)
    return std::string(url.substr(0, url.find_first_of("/?#", after)));
  int slashes = 0;
  for (std::size_t i = 0; i < url.size(); ++i)
    if (url[i] == '/' && ++slashes == 3) return std::string(url.substr(0, i));
  return std::string(url);
}

std::string ResolveRelativeUrl(std::string_view base, std::string_view relative) {
  int levels = 0;
  while (relative.substr(0, 3) == "../") {
    ++levels;
    relative.remove_prefix(3);
  }
  // Keep base up to its (levels + 1)-th "/" from the end.
  std::size_t keep = 0;
  std::size_t end = base.size();
  for (int n = 0; n <= levels; ++n) {
    const std::size_t slash = end == 0 ? std::string_view::npos : base.rfind('/', end - 1);
    if (slash == std::string_view::npos) {
      keep = 0;
      break;
    }
    keep = slash + 1;
    end = slash;
  }
  std::string kept(base.substr(0, keep));
  // Never above the site root.
  if (AfterScheme(base) != std::string_view::npos) {
    const std::string floor = GetUrlRoot(base) + "/";
    if (kept.size() < floor.size()) kept = floor;
  }
  return kept + std::string(relative);
}

std::string ExtractHref(std::string_view tag) {
  const std::size_t n = tag.size();
  std::size_t i = 0;
  for (; i + 5 <= n; i += platform::SjisCharLen(tag, i)) {
    if (LowerAscii(tag[i]) == 'h' && LowerAscii(tag[i + 1]) == 'r' && LowerAscii(tag[i + 2]) == 'e' &&
        LowerAscii(tag[i + 3]) == 'f' && tag[i + 4] == '=')
      break;
  }
  if (i + 5 > n) return {};
  std::size_t v = i + 5;
  auto upTo = [&](std::size_t from, char stop) {
    const std::size_t e = tag.find(stop, from);
    return std::string(tag.substr(from, e == std::string_view::npos ? n - from : e - from));
  };
  if (v >= n) return {};
  if (tag[v] == '"') return upTo(v + 1, '"');
  if (tag[v] == '\'') return upTo(v + 1, '\'');
  if (tag[v] == '\\' && v + 1 < n && tag[v + 1] == '"') {
    // Escaped quotes: up to the first backslash, and never the character
    // right before a plain double quote.
    const std::size_t start = v + 2;
    std::size_t j = start;
    while (j < n && tag[j] != '\\') {
      const std::size_t len = platform::SjisCharLen(tag, j);
      if (j + len < n && tag[j + len] == '"') break;
      j += len;
    }
    return std::string(tag.substr(start, j - start));
  }
  // An unquoted value also ends at a TAB or a line break, as at a blank.
  std::size_t e = v;
  while (e < n && tag[e] != ' ' && tag[e] != '>' && tag[e] != '\t' && tag[e] != '\r' && tag[e] != '\n') ++e;
  return std::string(tag.substr(v, e - v));
}

std::string StripLineBreaksAndTags(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    plain.push_back(text[i]);
  }
  return StripAllTags(plain);
}

std::string UrlEncode(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}
