#include "patrol/SitePages.h"

#include <array>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/Sjis.h"

std::string RewriteTvTable(std::string_view html, std::string_view kind, char pageCode) {
  TestLogStr("index30", SubStr(kind, 2, 2));
  const bool sjis = pageCode != 'E' && pageCode != 'W';
  // Japanese text in the page's own code: markers in Shift_JIS inside an
  // EUC-JP or UTF-8 page would leave it in no code at all, and its
  // conversion garbled the whole page.
  const auto inPageCode = [&](const char* text) -> std::string {
    if (sjis) return J(text);
    return pageCode == 'W' ? std::string(text) : platform::ConvertEncoding(text, "UTF-8", "EUC-JP");
  };
  const std::pair<std::string, std::string> rules[] = {
      {"<font color=#ffffff>" + inPageCode("　"), "<BR>" + inPageCode("■")},
      {"<td align=CENTER bgcolor=#ffff66>", inPageCode("【")},
      {"</td>\r\n<td><font color=#333366>", inPageCode("】")},
  };
  std::string out;
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    bool replaced = false;
    if (i > 0 && html[i] == '<') {
      for (const auto& [from, to] : rules) {
        if (html.compare(i, from.size(), from) == 0) {
          out += to;
          i += from.size();
          replaced = true;
          break;
        }
      }
    }
    if (replaced) continue;
    // In EUC-JP and UTF-8 no byte of a double-byte character is ASCII.
    const std::size_t n = sjis ? platform::SjisCharLen(html, i) : 1;
    out.append(html.substr(i, n));
    i += n;
  }
  return out;
}

namespace {

bool Begins(const std::string& line, const std::string& label) { return line.compare(0, label.size(), label) == 0; }

// Where the value lines of each row start, found by the row labels.
struct WeatherLayout {
  std::size_t pinpoint = 0, todayHeading = 0, tomorrowHeading = 0, weekHeading = 0;
  // time, weather, temperature, humidity, precipitation, wind
  std::array<std::size_t, 6> today{}, tomorrow{};
  // date, weather, temperature, probability
  std::array<std::size_t, 4> week{};
  // Lines that are no values: the headings, the row labels, and everything
  // from the end mark on.
  std::vector<bool> structural;
};

WeatherLayout FindWeatherLayout(const std::vector<std::string>& lines) {
  const std::string dayLabels[] = {J("時間"), J("天気"), J("気温"), J("湿度"), J("降水量"), J("風速")};
  const std::string weekLabels[] = {J("日付"), J("天気"), J("気温"), J("確率")};
  WeatherLayout w;
  enum { Today, Tomorrow, Week } state = Today;
  auto rowOf = [](const std::string& line, const auto& labels) -> int {
    for (std::size_t k = 0; k < std::size(labels); ++k)
      if (Begins(line, labels[k])) return static_cast<int>(k);
    return -1;
  };
  w.structural.assign(lines.size(), true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    w.structural[i] = false;
    auto mark = [&] { w.structural[i] = true; };
    if (state == Today) {
      if (platform::SjisFind(line, J("ピンポイント天気")) != std::string::npos) {
        w.pinpoint = i; mark();
      } else if (Begins(line, J("今日の天気"))) {
        w.todayHeading = i; mark();
      } else if (int r = rowOf(line, dayLabels); r >= 0) {
        w.today[static_cast<std::size_t>(r)] = i + 1; mark();
      } else if (Begins(line, J("明日の天気"))) {
        w.tomorrowHeading = i; mark();
        state = Tomorrow;
      }
    } else if (state == Tomorrow) {
      if (int r = rowOf(line, dayLabels); r >= 0) {
        w.tomorrow[static_cast<std::size_t>(r)] = i + 1; mark();
      } else if (Begins(line, J("週間天気"))) {
        w.weekHeading = i; mark();
        state = Week;
      }
    } else {
      if (int r = rowOf(line, weekLabels); r >= 0) {
        w.week[static_cast<std::size_t>(r)] = i + 1; mark();
      } else if (Begins(line, "--" + J("切出終了") + "--")) {
        mark();
        break;
      }
    }
  }
  return w;
}

}  // namespace

bool FormatWeatherPage() {
  platform::StringList& list = App().editStrList;
  std::vector<std::string> lines;
  for (const std::string& l : list)
    if (!l.empty()) lines.push_back(l);
  const WeatherLayout w = FindWeatherLayout(lines);
  for (std::size_t k = 0; k < 6; ++k)
    TestLogInt("start1" + std::to_string(k + 2), static_cast<std::int32_t>(w.tomorrow[k]));
  TestLogInt("start21", static_cast<std::int32_t>(w.weekHeading));
  for (std::size_t k = 0; k < 3; ++k)
    TestLogInt("start2" + std::to_string(k + 2), static_cast<std::int32_t>(w.week[k]));

  // A value taken from a label, a heading, past the end mark or past the end
  // of the page: a row is short, the page is out of layout.
  bool shortRow = false;
  static const std::string none;
  auto v = [&](std::size_t first, std::size_t n) -> const std::string& {
    if (first + n >= lines.size() || w.structural[first + n]) {
      shortRow = true;
      return none;
    }
    return lines[first + n];
  };
  auto heading = [&](std::size_t i) -> const std::string& { return i < lines.size() ? lines[i] : none; };
  std::vector<std::string> out;
  out.reserve(146);
  auto daySlots = [&](const std::array<std::size_t, 6>& row) {
    for (std::size_t n = 0; n < 8; ++n) {
      out.push_back(J("時間:") + v(row[0], n));
      out.push_back(J("天気:") + v(row[1], n));
      out.push_back(J("気温(℃)：") + v(row[2], n));
      out.push_back(J("湿度(％)：") + v(row[3], n));
      out.push_back(J("降水量(mm/h)：") + v(row[4], n));
      out.push_back(J("風向/風速(m/s)：") + v(row[5], 2 * n) + "/" + v(row[5], 2 * n + 1));
      out.emplace_back();
    }
  };
  out.push_back(heading(w.pinpoint));
  out.push_back(J("■") + heading(w.todayHeading));
  daySlots(w.today);
  out.push_back(J("■") + heading(w.tomorrowHeading));
  daySlots(w.tomorrow);
  out.push_back(heading(w.weekHeading));
  for (std::size_t n = 0; n < 6; ++n) {
    out.push_back(J("■") + v(w.week[0], 2 * n) + v(w.week[0], 2 * n + 1));
    out.push_back(J("天気:") + v(w.week[1], n));
    out.push_back(J("気温(℃):") + v(w.week[2], 2 * n) + "/" + v(w.week[2], 2 * n + 1));
    out.push_back(J("降水確率(％):") + v(w.week[3], n));
    out.emplace_back();
  }
  if (shortRow) {
    TestLogStr("FormatWeatherPage", J("天気予報のページの形が違います"));
    return false;
  }
  list.Lines() = std::move(out);
  return true;
}
