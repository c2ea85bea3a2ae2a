// The one place where a document or title name (CP932) becomes a file name on
// disk: UTF-8, at most 255 bytes including the extension, cut on a character
// boundary, with a short hash added when it had to be cut so that two long
// names stay apart. Every writer and reader of such a file calls it.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// name: CP932 text; ext: ASCII extension including its dot (".txt") or empty.
// A "/" or NUL that reaches here becomes "_"; an empty, "." or ".." name
// becomes "_", and a "." that begins a name becomes "_", so that no document
// file is hidden.
std::string DiskFileName(std::string_view sjisName, std::string_view ext = {});

}  // namespace platform
