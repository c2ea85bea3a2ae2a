// How the title dialog classes a title kind, without a window.
#pragma once
#include <string>
#include <string_view>

#include "platform/StringList.h"

// True exactly for the file kinds "F", "FC", "FN" and "FNC".
bool IsFileKind(std::string_view code);
// The web kinds: pages fetched over the net ("1", "W", "RSS", the board kinds ...).
bool IsWebKind(std::string_view code);
// Kinds whose display name asks for a login ID and password.
bool IsLoginKindName(std::string_view displayName);
// The login field rule of the URL box: "https:" or a @nifty / folomy kind.
bool LoginFieldsByUrlRule(std::string_view url, std::string_view kindText);

enum class KindClass { Web, File, Other };
KindClass ClassOfKind(std::string_view code);

// Row of titleKindList shown for a record's kind code: 0 for an empty or "0"
// code, the first row from the second on whose code equals it, -1 when no
// row has it.
int KindRowForCode(const platform::StringList& kinds, std::string_view code);

// The decimal integer of a text as the rule-length box takes it (an optional
// sign and digits, nothing else); false when it is not one or out of range.
bool ParseIntText(std::string_view text, int& value);
