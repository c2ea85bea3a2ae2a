// Independent checks of the pages and notes that the output writers make.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sjis.h"

namespace output_checks {

// What HTML Tidy says of a Shift_JIS page, less the warning every page of the
// program gets (its head carries no DOCTYPE). Empty when the page is clean.
// The pages are HTML 4 Transitional (the list page centres its heading with
// align), so they are checked as such.
inline std::string TidyComplaints(const std::string& path) {
  const std::string command = "tidy -q -e -shiftjis --doctype loose '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "tidy could not be started";
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = pclose(pipe);
  if (status == -1 || WEXITSTATUS(status) > 1) return "tidy failed: " + out;
  std::string left;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    if (!line.empty() && line.find("missing <!DOCTYPE> declaration") == std::string::npos) left += line + "\n";
    start = end + 1;
  }
  return left;
}

// The characters of a page line's text as the reader sees them: tags left
// out, the four character references turned back. A character split by
// markup shows up as different characters.
inline std::vector<std::string> TextCharacters(std::string_view page) {
  std::vector<std::string> chars;
  bool inTag = false;
  std::size_t skip = 0;
  platform::ForEachSjisChar(page, [&](std::size_t pos, std::size_t len) {
    if (skip > 0) {
      --skip;
      return;
    }
    const std::string_view c = page.substr(pos, len);
    if (inTag) {
      inTag = c != ">";
      return;
    }
    if (c == "<") {
      inTag = true;
      return;
    }
    if (c == "&") {
      for (auto [ref, ch] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
        if (page.substr(pos, std::string_view(ref).size()) == ref) {
          chars.emplace_back(ch);
          skip = std::string_view(ref).size() - 1;
          return;
        }
    }
    chars.emplace_back(c);
  });
  return chars;
}

inline std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> chars;
  platform::ForEachSjisChar(text, [&](std::size_t pos, std::size_t len) { chars.emplace_back(text.substr(pos, len)); });
  return chars;
}

}  // namespace output_checks
