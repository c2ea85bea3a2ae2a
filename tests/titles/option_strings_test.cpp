#include <gtest/gtest.h>

#include <functional>

#include "platform/Codec.h"
#include "titles/OptionStrings.h"

namespace {

std::string Tabbed(std::initializer_list<std::string> items, bool finalTab) {
  std::string s;
  bool first = true;
  for (const auto& i : items) {
    if (!first && !finalTab) s += '\t';
    s += i;
    if (finalTab) s += '\t';
    first = false;
  }
  return s;
}

std::string RoundTrip(const std::string& key, const std::string& s) {
  if (key == "fileCopyDir") return FileCopyOptions::Read(s).Compose();
  if (key == "jpgOption") return JpgOptions::Read(s).Compose();
  if (key == "pdfOption") return PdfOptions::Read(s).Compose();
  if (key == "MailOption") return MailOptions::Read(s).Compose();
  if (key == "MyMailer") return MyMailerOptions::Read(s).Compose();
  if (key == "KidouOption") return KidouOptions::Read(s).Compose();
  if (key == "WebMailOption") return WebMailOptions::Read(s).Compose();
  if (key == "ForumOption") return LogOptions::Read(LogSource::Forum, s).Compose();
  if (key == "NifWebOption") return LogOptions::Read(LogSource::NifWeb, s).Compose();
  if (key == "INCMOption") return LogOptions::Read(LogSource::INCM, s).Compose();
  if (key == "folomyOption") return LogOptions::Read(LogSource::folomy, s).Compose();
  if (key == "mixiOption") return LogOptions::Read(LogSource::mixi, s).Compose();
  if (key == "BusinessSpaceOption") return LogOptions::Read(LogSource::BusinessSpace, s).Compose();
  if (key == "rssOption") return LogOptions::Read(LogSource::rss, s).Compose();
  ADD_FAILURE() << key;
  return {};
}

// The built-in defaults and the full form the settings dialog composes from
// them when nothing is changed.
TEST(OptionStrings, DefaultsComposeToTheirFullForm) {
  struct Case {
    std::string key, builtIn, composed;
  } cases[] = {
      {"fileCopyDir", "0\t0\tC:\tC:\t",
       Tabbed({"0", "0", "C:", "C:", "0", "", "0", "", "0", "", "0", "0", J("\\My Documents"), "0", "0", "0", "0",
               "", "0", "", J("\\My Documents\\マイ ピクチャ"), "0", "0", "", "0", "0", ""},
              true)},
      {"jpgOption", J("320\t240\t10\tＭＳ ゴシック\t0\t1\t0\tDSC\t3\t100\t0\tFILE\t3\t100\t4\t0\t0\t"),
       J("320\t240\t10\tＭＳ ゴシック\t0\t1\t0\tDSC\t3\t100\t0\tFILE\t3\t100\t4\t0\t0\t")},
      {"pdfOption", "240\t320\t8\t", "240\t320\t8\t"},
      {"MailOption", "1\t1\t1\t0\t1\t0\t24\t1\t0\t0\t", "1\t1\t1\t0\t1\t0\t24\t1\t0\t0\t0\t0\t\t"},
      {"MyMailer", "MyMailer\t0\t1\t.\tmbx\tDate:\tFrom:\tSubject:\t",
       "MyMailer\t0\t1\t.\tmbx\tDate:\tFrom:\tSubject:\t"},
      {"ForumOption", "0\t1\t240\t0\t", "0\t1\t240\t0\t0\t"},
      {"NifWebOption", "0\t1\t240\t0\t", "0\t1\t240\t0\t0\t\t0\t"},
      {"INCMOption", "0\t1\t240\t0\t", "0\t1\t240\t0\t0\t"},
      {"folomyOption", "0\t1\t240\t0\t0\t0\t1\t10\t", "0\t1\t240\t0\t0\t0\t1\t10\t0\t"},
      {"mixiOption", "0\t1\t240\t0\t0\t0\t1\t10\t", "0\t1\t240\t0\t0\t0\t1\t10\t0\t"},
      {"BusinessSpaceOption", "0\t1\t240\t0\t0\t0\t1\t10\t", "0\t1\t240\t0\t0\t0\t1\t10\t"},
      {"rssOption", "0\t1\t240\t", "0\t1\t240\t"},
      {"KidouOption", "0\t", "0\t0\t00\t00"},
      {"WebMailOption", "0\t0\t0\t", "0\t0\t0\t0\t0\t0\t0\t0\t0\t"},
  };
  for (const Case& c : cases) {
    std::string full = RoundTrip(c.key, c.builtIn);
    EXPECT_EQ(full, c.composed) << c.key;
    // The full form reads and composes back unchanged.
    EXPECT_EQ(RoundTrip(c.key, full), full) << c.key;
  }
}

// Full strings with every item set to a non-default value come back unchanged.
TEST(OptionStrings, EveryItemRoundTrips) {
  struct Case {
    std::string key, value;
  } cases[] = {
      {"fileCopyDir", Tabbed({"1", "1", "/p", "/t", "1", "/h", "1", "/g", "1", "/j", "1", "1", "\\PPC", "1", "1", "1",
                              "1", "/i", "1", "/jp", "\\PJ", "1", "1", "/pdf", "1", "1", "/pt"},
                             true)},
      {"jpgOption", Tabbed({"640", "480", "x", J("ＭＳ 明朝"), "1", "0", "1", "P", "5", "7", "1", "F", "2", "9", "bad",
                            "3", "-2"},
                           true)},
      {"pdfOption", "320\tany\t4\t"},
      {"MailOption", "0\t0\t0\t1\t0\t1\tabc\t0\t1\t1\t1\t1\t/log\t"},
      {"MyMailer", "Mine\t1\t0\t----\teml\tD:\tF:\tS:\t\\n"},
      {"ForumOption", "1\t0\t\t1\t1\t"},
      {"NifWebOption", "0\t1\t12\t1\t1\t/tty\t1\t"},
      {"INCMOption", "0\t0\t5\t1\t1\t"},
      {"folomyOption", "1\t0\t3\t2\t1\t0\t0\t99\t1\t"},
      {"mixiOption", "0\t1\t3\t2\t0\t1\t1\tx\t1\t"},
      {"BusinessSpaceOption", "0\t0\t3\t0\t1\t0\t0\t5\t"},
      {"rssOption", "1\t0\t48\t"},
      {"KidouOption", "1\t4\t23\t50"},
      {"WebMailOption", "1\t0\t1\t0\t1\t0\t1\t0\t1\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.key, c.value), c.value) << c.key;
}

TEST(OptionStrings, DialogRules) {
  // A checked copy box with an empty folder is stored as off; the folder stays empty.
  FileCopyOptions fc = FileCopyOptions::Read("0\t0\tC:\tC:\t");
  fc.copyTxt = true;
  fc.txtDir = "";
  fc.ipodTransfer = true;
  fc.ipodDir = "/ipod";
  std::string s = fc.Compose();
  FileCopyOptions back = FileCopyOptions::Read(s);
  EXPECT_FALSE(back.copyTxt);
  EXPECT_EQ(back.txtDir, "");
  EXPECT_TRUE(back.ipodTransfer);
  EXPECT_FALSE(back.pdfTransfer);

  // A TAB or line break pasted into a folder or name box is left out: the
  // items after it stay where they are.
  fc = FileCopyOptions::Read(s);
  fc.pocketPcDir = "X\tY\r\nZ";
  fc.pocketPcJpgDir = "\\Pics";
  back = FileCopyOptions::Read(fc.Compose());
  EXPECT_EQ(back.pocketPcDir, "XYZ");
  EXPECT_EQ(back.pocketPcJpgDir, "\\Pics");
  EXPECT_TRUE(back.ipodTransfer);
  EXPECT_EQ(back.ipodDir, "/ipod");
  MyMailerOptions named = MyMailerOptions::Read("");
  named.name = "My\tMailer";
  EXPECT_EQ(MyMailerOptions::Read(named.Compose()).extension, "mbx");

  // Date filters: the second radio button wins when both items are "1".
  EXPECT_EQ(LogOptions::Read(LogSource::Forum, "1\t1\t240\t0\t0\t").Compose(), "0\t1\t240\t0\t0\t");
  EXPECT_EQ(MailOptions::Read("0\t0\t0\t1\t1\t").filter, DateFilter::LastHours);
  EXPECT_EQ(MailOptions::Read("0\t0\t0\t0\t0\t").filter, DateFilter::All);

  // Order groups keep their values; a value out of range is clamped, one that
  // is no number shows the first choice.
  EXPECT_EQ(LogOptions::Read(LogSource::mixi, "0\t1\t240\t2\t").order, 2);
  EXPECT_EQ(LogOptions::Read(LogSource::BusinessSpace, "0\t1\t240\t0\t").order, 0);
  EXPECT_EQ(LogOptions::Read(LogSource::Forum, "0\t1\t240\t2\t").order, 1);
  EXPECT_EQ(LogOptions::Read(LogSource::Forum, "0\t1\t240\tx\t").order, 0);

  // Numbers that are not numbers are shown with the fallback position and
  // stored back as they were.
  JpgOptions jpg = JpgOptions::Read("320\t240\t10\tF\t0\t1\t0\tDSC\t3\t100\t0\tFILE\t3\t100\tabc\t0\t0\t");
  EXPECT_EQ(jpg.partDigits, "abc");
  EXPECT_EQ(UpDownPosition(jpg.partDigits, JpgOptions::kPartDigits), 5);
  EXPECT_EQ(UpDownPosition("99999", JpgOptions::kFolderStart), 32000);
  EXPECT_EQ(UpDownPosition("-3", JpgOptions::kLineEndAdjust), -3);
  EXPECT_EQ(UpDownPosition("", MailOptions::kHours), 0);
  EXPECT_EQ(MailOptions::Read("1\t1\t1\t0\t1\t0\t\t").Compose().substr(0, 14), "1\t1\t1\t0\t1\t0\t\t0");

  // Schedule: "specify" with neither box is stored as "0"; odd values read as none.
  KidouOptions k = KidouOptions::Read("0\t1\t07\t30");
  EXPECT_TRUE(k.scheduleOn && k.dailyTime && !k.titleTimes);
  k.dailyTime = false;
  EXPECT_EQ(k.Compose(), "0\t0\t07\t30");
  EXPECT_FALSE(KidouOptions::Read("0\t3").scheduleOn);
  EXPECT_EQ(KidouOptions::Read("1\t2\t\t").Compose(), "1\t2\t00\t00");

  // MyMailer: an empty item 2 shows the "opens" button; text-if-set items
  // keep the layout text when empty.
  MyMailerOptions mm = MyMailerOptions::Read("\t\t\t");
  EXPECT_EQ(mm.separator, MailSeparator::Opens);
  EXPECT_EQ(mm.Compose(), "MyMailer\t1\t0\t\tmbx\tDate:\tFrom:\tSubject:\t");
  EXPECT_EQ(MyMailerOptions::Read("M\t0\t0\t").separator, MailSeparator::None);

  // Item counts of the log family.
  for (auto [src, n] : {std::pair{LogSource::Forum, 5}, {LogSource::NifWeb, 7}, {LogSource::INCM, 5},
                        {LogSource::folomy, 9}, {LogSource::mixi, 9}, {LogSource::BusinessSpace, 8},
                        {LogSource::rss, 3}}) {
    std::string c = LogOptions::Read(src, "").Compose();
    EXPECT_EQ(std::count(c.begin(), c.end(), '\t'), n);
    EXPECT_EQ(LogOptionItemCount(src), n);
  }
}

}  // namespace
