// Helpers for the formatter and index tests: the edit list in UTF-8.
#pragma once
#include <string>
#include <vector>

#include "core/AppState.h"
#include "docbuild/RunSettings.h"
#include "platform/Codec.h"

namespace doctest_util {

using Lines = std::vector<std::string>;

inline std::string S(const std::string& utf8) { return platform::Utf8ToSjis(utf8); }

inline void SetEdit(const Lines& utf8) {
  App().editStrList.Clear();
  for (const auto& l : utf8) App().editStrList.Add(S(l));
}

inline Lines Edit() {
  Lines out;
  for (const auto& l : App().editStrList) out.push_back(platform::SjisToUtf8(l));
  return out;
}

// Fresh state with the built-in formatter settings.
inline void ResetState() {
  ResetApp();
  ResetRun();
  RunSettings& rs = Run();
  rs.lineString2 = S("●○◎・…△▽▲▼◇◆■□☆★※。＊＋／＝〓━┃│┓┛┏┗－─～―￣＿┐┘┌└＜＞【__~~**//==--++_/EE+-=-");
  rs.deletedTopString = S("┃│");
  rs.returnString1 = S("[|<(0123456789-.");
  rs.lineStrLength = 15;
  rs.lineStrLengthS = 0;
}

}  // namespace doctest_util
