// Date macros in addresses, paths and link filters, and the test for
// addresses of files the patrol does not treat as pages.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Replaces the date macros of text, today taken from platform::Now():
// "&DD-n&" and "&DD+n&" shift one working date by n days (all minus macros
// first, left to right, then all plus macros) and each writes the shifted day
// as two digits; then "&YYYY&", "&YY&", "&MM&" and "&DD&" write the year,
// two-digit year, month and day of the shifted date. Case-sensitive; the text
// around the macros stays whole. Nothing (and the caller keeps its text) when
// an n is no whole number, the closing "&" is missing or a shift leaves the
// years 1 to 9999.
std::optional<std::string> ExpandDateMacros(std::string_view text);

// True when the address contains ".exe", ".lzh", ".zip", ".prc", ".mme" or
// ".pdb", all in lower or all in upper case, anywhere.
bool IsBinaryUrl(std::string_view url);
