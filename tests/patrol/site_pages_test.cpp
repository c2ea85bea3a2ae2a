// The TV table rewrite and the weather page formatter.
#include <gtest/gtest.h>

#include "patrol/SitePages.h"
#include "platform/Codec.h"
#include "tests/patrol/PatrolTestUtil.h"

using patrol_test::PatrolTest;
using Lines = std::vector<std::string>;

namespace {

TEST(RewriteTvTable, ReplacesTheThreePieces) {
  const std::string a = "<font color=#ffffff>" + J("　");
  const std::string b = "<td align=CENTER bgcolor=#ffff66>";
  const std::string c = "</td>\r\n<td><font color=#333366>";
  EXPECT_EQ(RewriteTvTable("x" + a + "News" + b + "19:00" + c + "y", "TV01"),
            "x<BR>" + J("■") + "News" + J("【") + "19:00" + J("】") + "y");
  // At the very first byte: kept.
  EXPECT_EQ(RewriteTvTable(b + "z", "TV"), b + "z");
  EXPECT_EQ(RewriteTvTable(" " + b, "TV"), " " + J("【"));
}

TEST(RewriteTvTable, NearMissesStay) {
  for (const std::string& page :
       {std::string("x<font color=#FFFFFF>") + J("　"),          // colour in upper case
        std::string("x<font color=#ffffff> "),                    // half-width blank
        std::string("x<td align=center bgcolor=#ffff66>"),        // "center" in lower case
        std::string("x</td>\n<td><font color=#333366>"),          // LF alone
        std::string("x</td>\r\n<td><font color=#333366"),         // cut short
        std::string("no pieces at all"), std::string(""), std::string("x<")}) {
    EXPECT_EQ(RewriteTvTable(page, "TV"), page) << page;
  }
  // A lead byte right before a piece: the piece still starts a character.
  EXPECT_EQ(RewriteTvTable(J("表") + "<td align=CENTER bgcolor=#ffff66>", "TV"), J("表") + J("【"));
}

// A converted pinpoint forecast page in the site's layout, with empty lines
// scattered in it.
Lines ForecastPage() {
  Lines p;
  auto row = [&](const char* label, int count, const std::string& prefix) {
    p.push_back(J(label));
    for (int i = 0; i < count; ++i) {
      p.push_back(prefix + std::to_string(i));
      if (i == 2) p.push_back("");
    }
  };
  // The six rows of a day, their values named by the letters given.
  auto dayRows = [&](const std::string& names) {
    const char* labels[] = {"時間", "天気", "気温", "湿度", "降水量", "風速"};
    for (int k = 0; k < 6; ++k) row(labels[k], k == 5 ? 16 : 8, names.substr(static_cast<std::size_t>(k), 1));
  };
  p.push_back(J("東京都千代田区のピンポイント天気"));
  p.push_back("");
  p.push_back(J("今日の天気 3月1日"));
  dayRows("twchrv");
  p.push_back(J("明日の天気 3月2日"));
  dayRows("TWCHRV");
  p.push_back(J("週間天気"));
  row("日付", 12, "d");
  row("天気", 6, "x");
  row("気温", 12, "k");
  row("確率", 6, "p");
  p.push_back("--" + J("切出終了") + "--");
  p.push_back(J("フッター"));
  return p;
}

class WeatherPage : public PatrolTest {};

TEST_F(WeatherPage, BuildsTheLabelledLines) {
  App().editStrList = platform::StringList(ForecastPage());
  ASSERT_TRUE(FormatWeatherPage());
  const Lines& out = App().editStrList.Lines();
  ASSERT_EQ(out.size(), 146u);
  EXPECT_EQ(out[0], J("東京都千代田区のピンポイント天気"));
  EXPECT_EQ(out[1], J("■今日の天気 3月1日"));
  EXPECT_EQ(out[2], J("時間") + ":t0");
  EXPECT_EQ(out[3], J("天気") + ":w0");
  EXPECT_EQ(out[4], J("気温(℃)") + "\x81\x46" "c0");  // full-width colon
  EXPECT_EQ(out[5], J("湿度(％)：") + "h0");
  EXPECT_EQ(out[6], J("降水量(mm/h)：") + "r0");
  EXPECT_EQ(out[7], J("風向/風速(m/s)：") + "v0/v1");
  EXPECT_EQ(out[8], "");
  EXPECT_EQ(out[9], J("時間") + ":t1");
  EXPECT_EQ(out[2 + 7 * 7 + 5], J("風向/風速(m/s)：") + "v14/v15");
  EXPECT_EQ(out[58], J("■明日の天気 3月2日"));
  EXPECT_EQ(out[59], J("時間:") + "T0");
  EXPECT_EQ(out[115], J("週間天気"));
  EXPECT_EQ(out[116], J("■") + "d0d1");
  EXPECT_EQ(out[117], J("天気:") + "x0");
  EXPECT_EQ(out[118], J("気温(℃)") + ":k0/k1");  // half-width colon
  EXPECT_EQ(out[119], J("降水確率(％)") + ":p0");
  EXPECT_EQ(out[120], "");
  EXPECT_EQ(out[141], J("■") + "d10d11");
  EXPECT_EQ(out[144], J("降水確率(％):") + "p5");
  EXPECT_EQ(out[145], "");
}

TEST_F(WeatherPage, OneValueShortLeavesThePageAsConverted) {
  for (const char* label : {"時間", "風速", "確率", "日付"}) {
    Lines page = ForecastPage();
    // Drop the last value of the first row with that label.
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (page[i] != J(label)) continue;
      std::size_t j = i + 1;
      while (j + 1 < page.size() && (page[j + 1].empty() || page[j + 1].size() <= 3)) ++j;
      page.erase(page.begin() + static_cast<long>(j));
      break;
    }
    App().editStrList = platform::StringList(page);
    EXPECT_FALSE(FormatWeatherPage()) << label;
    EXPECT_EQ(App().editStrList.Lines(), page) << label;
  }
  // Without the end mark, a short week table runs off the page.
  Lines page = ForecastPage();
  page.resize(page.size() - 3);
  App().editStrList = platform::StringList(page);
  EXPECT_FALSE(FormatWeatherPage());
  EXPECT_EQ(App().editStrList.Lines(), page);
  // An empty page and a page of something else.
  for (const Lines& other : {Lines{}, Lines{"<html>", "", "not a forecast"}}) {
    App().editStrList = platform::StringList(other);
    EXPECT_FALSE(FormatWeatherPage());
    EXPECT_EQ(App().editStrList.Lines(), other);
  }
}

}  // namespace
