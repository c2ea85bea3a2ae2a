// jpgOption for the page-image tests: the default items, some replaced.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/Codec.h"

// items: (item number counted from 1, text); the other items keep their default.
inline std::string JpgOptionsWith(std::initializer_list<std::pair<int, std::string>> items = {}) {
  std::vector<std::string> v = {"320", "240", "10", J("ＭＳ ゴシック"), "0", "1", "0", "DSC", "3",
                                "100", "0",   "FILE", "3", "100", "4", "0", "0"};
  for (const auto& [n, text] : items) v[n - 1] = text;
  std::string s;
  for (const auto& item : v) s += item + "\t";
  return s;
}
