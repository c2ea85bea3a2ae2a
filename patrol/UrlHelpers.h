// Small text functions for web addresses: cutting an address to its folder or
// site root, resolving "../" links, reading an anchor's href, cleaning anchor
// texts and URL (form) encoding. All take and give CP932 byte strings, never
// fail and never throw.
#pragma once
#include <string>
#include <string_view>

// The address up to and including its last "/"; empty without "/". When that
// cut would leave only a scheme and "//" ("http://", "https://"), the address
// without its query and fragment, with a "/" after it: the site's top folder.
std::string GetUrlDirectory(std::string_view url);

// The address before its third "/" (scheme and host); the whole address when
// it has fewer.
std::string GetUrlRoot(std::string_view url);

// The address a link named by relative (leading "../" levels) has, seen from
// the folder address base. Each "../" climbs one folder, never above the site
// root (GetUrlRoot(base) + "/"). From an empty base: relative without its
// leading "../".
std::string ResolveRelativeUrl(std::string_view base, std::string_view relative);

// True for an address that begins with a scheme other than http, https and
// file ("javascript:", "MAILTO:", "about:", "ftp:"): no page the patrol can
// fetch. A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
bool NamesNoPage(std::string_view address);

// A link "//host/path" seen from the page at pageUrl: the page's scheme and
// the link ("http://host/path"); empty when the page address has no scheme.
std::string ResolveSchemeRelativeUrl(std::string_view pageUrl, std::string_view link);

// The position of the "#" that begins the fragment of an address as a page
// writes it, npos without one. The "#" of a numeric character reference
// ("&#038;", as many pages write the "&" of a query) is part of the
// address, not its fragment: the fetch decodes it.
std::size_t FragmentStart(std::string_view url);

// The value of the first "href=" (letters in any case, "=" right after) of a
// tag: in double or single quotes, between escaped quotes (\"...\"), or
// unquoted up to a blank, TAB, line break or ">". Empty when there is none.
std::string ExtractHref(std::string_view tag);

// The text without CR LF pairs and TABs, then without tags (StripAllTags: "<"
// up to the next ">"; a "<" without one drops the rest).
std::string StripLineBreaksAndTags(std::string_view text);

// Form encoding: letters and digits stay, the blank becomes "+", every other
// byte "%" and two lower-case hex digits ("-", "." and "_" included).
std::string UrlEncode(std::string_view text);
