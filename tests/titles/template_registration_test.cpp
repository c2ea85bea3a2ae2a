// Template files and the registration of templates as titles, without a window.
#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "platform/Codec.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"
#include "titles/TemplateRegistration.h"
#include "titles/TitleRecord.h"
#include "tests/titles/TitleToolsTestUtil.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using title_tools_test::F;
using title_tools_test::Rec;

TemplateList Templates(const std::vector<Rec>& recs) {
  TemplateList t;
  for (const Rec& r : recs) t.lines.Add(r.Template());
  t.FillRows();
  return t;
}

// The registered titles every decision case starts from.
platform::StringList Registered() {
  platform::StringList titles;
  titles.Add(Rec{"Alpha", "1", "http://a.example/", "2020/01/01 00:00:00"}.Line());
  titles.Add(Rec{"Weather", "W1", "http://w.example/"}.Line());
  titles.Add(Rec{"TVguide", "TV", "http://tv.example/"}.Line());
  titles.Add(Rec{"Board", "F", "http://b.example/", "", "", "me", ScramblePassword(false, "pw")}.Line());
  titles.Add(Rec{"Links", "1", "http://l.example/", "", "1,2"}.Line());
  titles.Add(Rec{"Other", "1", "http://o.example/", "2020/01/01 00:00:00"}.Line());
  return titles;
}

// Templates that take each silent rule of the decision table.
const std::vector<Rec>& SilentTemplates() {
  static const std::vector<Rec> recs = {
      {"NewOne", "1", "http://n.example/", "2021/05/05 10:00:00"},    // new
      {"WeatherTokyo", "W2", "http://w.example/"},                      // beside a weather title
      {"TVtoday", "TV", "http://tv.example/"},                          // beside a TV title
      {"Alpha", "1", "http://a.example/", "2020/01/01 00:00:00"},       // same
      {"Links", "1", "http://l.example/", "", "3,4"},                   // field 56 only
      {"Board", "F", "http://b.example/", "", "", "?"},                 // account already set
  };
  return recs;
}

AccountAsk NoAccountExpected() {
  return [](const std::string&, const std::string&) -> bool {
    ADD_FAILURE() << "the account dialog was not expected";
    return false;
  };
}

TEST(TemplateRegistration, EachRowOfTheDecisionTable) {
  struct Case {
    int row;
    const char* panel;
    int count;
    std::size_t titleCount;
  } cases[] = {
      {0, "NewOneを新規登録しました", 1, 7},  {1, "WeatherTokyoを新規登録しました", 1, 7},
      {2, "TVtodayを新規登録しました", 1, 7}, {3, "Alphaは登録済みです", 0, 6},
      {4, "Linksを更新しました", 1, 6},       {5, "Boardは登録済みです", 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ScriptedDialogs dialogs;  // no question for any of these rows
    TemplateList t = Templates(SilentTemplates());
    platform::StringList titles = Registered();
    RegistrationResult r = RegisterTemplates(t, {c.row}, titles, NoAccountExpected());
    ASSERT_TRUE(r.panel.has_value());
    EXPECT_EQ(*r.panel, J(c.panel));
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(titles.Count(), c.titleCount);
  }
}

// 泄 and 餃 are changed to 0x14 0x14 only in a database name inside a .pdb:
// the template list shows them, and a title holding them is found by name.
TEST(TemplateRegistration, NamesWith泄And餃AreShownAndFoundAsTheyStand) {
  const std::string gyoza = J("餃子の店"), leak = J("泄ニュース"), weather = J("餃子天気");
  platform::StringList titles;
  titles.Add(Rec{gyoza, "1", "http://g.example/", "2020/01/01 00:00:00"}.Line());
  titles.Add(Rec{leak, "1", "", "", "1,2"}.Line());
  titles.Add(Rec{weather, "W1", "http://w.example/"}.Line());
  const platform::StringList before = titles;
  struct Case {
    Rec rec;
    std::string panel;
    int count;
  } cases[] = {
      {{gyoza, "1", "http://g.example/", "2020/01/01 00:00:00"}, gyoza + J("は登録済みです"), 0},
      {{leak, "1", "", "", "3,4"}, leak + J("を更新しました"), 1},
      {{weather, "W1", "http://w.example/"}, weather + J("は登録済みです"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    ScriptedDialogs dialogs;  // no overwrite question
    TemplateList t = Templates({c.rec});
    EXPECT_EQ(t.names[0], c.rec.name);
    platform::StringList list = before;
    RegistrationResult r = RegisterTemplates(t, {0}, list, NoAccountExpected());
    ASSERT_TRUE(r.panel.has_value());
    EXPECT_EQ(*r.panel, c.panel);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(list.Count(), before.Count());
  }
}

TEST(TemplateRegistration, AllSilentRowsTogetherEndWithTheCount) {
  ScriptedDialogs dialogs;
  TemplateList t = Templates(SilentTemplates());
  platform::StringList titles = Registered();
  const platform::StringList before = titles;
  RegistrationResult r = RegisterTemplates(t, {5, 4, 3, 2, 1, 0}, titles, NoAccountExpected());
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(*r.panel, J("4個のﾀｲﾄﾙを登録しました"));
  ASSERT_EQ(titles.Count(), 9u);
  // The field-56 update keeps its position; the board keeps the user's login.
  EXPECT_EQ(titles[4], t.lines[4].substr(7));
  EXPECT_EQ(F(titles[4], 56), "3,4");
  EXPECT_EQ(titles[3], before[3]);
  EXPECT_EQ(F(titles[3], 60), "me");
  // New titles are appended in row order.
  EXPECT_EQ(TitleNameOf(titles[6]), "NewOne");
  EXPECT_EQ(TitleNameOf(titles[7]), "WeatherTokyo");
  EXPECT_EQ(TitleNameOf(titles[8]), "TVtoday");
}

// A template row without a name (a damaged line such as "Seikei=") registers
// no nameless title and writes over no title whose address it shares.
TEST(TemplateRegistration, ARowWithoutANameIsRefused) {
  ScriptedDialogs dialogs;
  for (int i = 0; i < 3; ++i) dialogs.ExpectMessage("ﾀｲﾄﾙ名がありません。");
  TemplateList t = Templates({{"", "1", "http://a.example/"}, {"", "1", "http://fresh.example/"},
                              {"NewOne", "1", "http://n.example/"}});
  t.lines.Add("Seikei=");
  t.FillRows();
  platform::StringList titles = Registered();
  const platform::StringList before = titles;
  RegistrationResult r = RegisterTemplates(t, {0, 1, 2, 3}, titles, NoAccountExpected());
  EXPECT_EQ(r.count, 1);
  ASSERT_EQ(titles.Count(), before.Count() + 1);
  for (std::size_t i = 0; i < before.Count(); ++i) EXPECT_EQ(titles[i], before[i]);
  EXPECT_EQ(TitleNameOf(titles[before.Count()]), "NewOne");
}

TEST(TemplateRegistration, OverwriteQuestionWithEachAnswer) {
  const Rec newer{"Other", "1", "http://o.example/", "2021/01/01 00:00:00"};
  const Rec fresh{"Fresh", "1", "http://f.example/"};
  {
    // Yes replaces the title at its position; one registration shows its own message.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Otherはすでに登録済みです。\n上書きしますか？\n\n<登録済み>\nOther\nhttp://o.example/\n"
                          "2020/01/01 00:00:00\n\n<登録指定>\nOther\nhttp://o.example/\n2021/01/01 00:00:00",
                          platform::IDYES);
    TemplateList t = Templates({newer});
    platform::StringList titles = Registered();
    RegistrationResult r = RegisterTemplates(t, {0}, titles, NoAccountExpected());
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(*r.panel, J("Otherを上書き登録しました"));
    EXPECT_EQ(titles.Count(), 6u);
    EXPECT_EQ(F(titles[5], 57), "2021/01/01 00:00:00");
  }
  {
    // No leaves the title and goes on with the next row.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Otherはすでに登録済みです。", platform::IDNO);
    TemplateList t = Templates({newer, fresh});
    platform::StringList titles = Registered();
    RegistrationResult r = RegisterTemplates(t, {0, 1}, titles, NoAccountExpected());
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(*r.panel, J("Freshを新規登録しました"));
    EXPECT_EQ(F(titles[5], 57), "2020/01/01 00:00:00");
    EXPECT_EQ(titles.Count(), 7u);
  }
  {
    // Cancel ends the registration: the later row is not looked at.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Otherはすでに登録済みです。", platform::IDCANCEL);
    TemplateList t = Templates({newer, fresh});
    platform::StringList titles = Registered();
    const platform::StringList before = titles;
    RegistrationResult r = RegisterTemplates(t, {0, 1}, titles, NoAccountExpected());
    EXPECT_EQ(r.count, 0);
    EXPECT_FALSE(r.panel.has_value());
    EXPECT_EQ(titles, before);
  }
}

// The title written over takes the template's name, and patrol, which knows
// its titles by name, keeps it selected.
TEST(TemplateRegistration, NewNameWithTheAddressOfAnOrdinaryTitleReplacesThatTitle) {
  AppState& a = App();
  const std::string savedWeb = a.CheckedWeb, savedStartWeb = a.savedCheckedWeb;
  a.CheckedWeb = "2\tAlpha\tOther\t";
  a.savedCheckedWeb = "1\tOther";
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("表示ニュースはすでに登録済みです。\n上書きしますか？\n\n<登録済み>\nOther", platform::IDYES);
  TemplateList t = Templates({{J("表示ニュース"), "1", "http://o.example/"}});
  platform::StringList titles = Registered();
  RegistrationResult r = RegisterTemplates(t, {0}, titles, NoAccountExpected());
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(titles.Count(), 6u);
  EXPECT_EQ(TitleNameOf(titles[5]), J("表示ニュース"));
  EXPECT_EQ(a.CheckedWeb, "2\tAlpha\t" + J("表示ニュース") + "\t");
  EXPECT_EQ(a.savedCheckedWeb, "1\t" + J("表示ニュース"));
  a.CheckedWeb = savedWeb;
  a.savedCheckedWeb = savedStartWeb;
}

TEST(TemplateRegistration, NameFoundInsideAnotherRecordAndTwoRowsOfOneName) {
  {
    // The lookup searches whole records: "example" occurs in Alpha's URL.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("exampleはすでに登録済みです。\n上書きしますか？\n\n<登録済み>\nAlpha", platform::IDNO);
    TemplateList t = Templates({{"example", "1", "http://x.test/"}});
    platform::StringList titles = Registered();
    RegisterTemplates(t, {0}, titles, NoAccountExpected());
  }
  {
    // The first of two equal rows is new; the second then finds it.
    ScriptedDialogs dialogs;
    const Rec twin{"Twin", "1", "http://twin.test/"};
    TemplateList t = Templates({twin, twin});
    platform::StringList titles = Registered();
    RegistrationResult r = RegisterTemplates(t, {0, 1}, titles, NoAccountExpected());
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(*r.panel, J("Twinは登録済みです"));
    EXPECT_EQ(titles.Count(), 7u);
  }
}

TEST(TemplateRegistration, CompareTemplateRecordSums) {
  const std::string base = Rec{"T", "1", "u", "d", "1"}.Template();
  EXPECT_EQ(CompareTemplateRecord(base, base), 0);
  EXPECT_EQ(CompareTemplateRecord(base, Rec{"T", "1", "u", "d", "2"}.Template()), 1);
  EXPECT_EQ(CompareTemplateRecord(Rec{"T", "1", "u", "d", "1", "me", "x"}.Template(),
                                  Rec{"T", "1", "u", "d", "1", "?"}.Template()),
            10);
  EXPECT_EQ(CompareTemplateRecord(Rec{"T", "1", "u", "d", "1", "me", "x"}.Template(),
                                  Rec{"T", "1", "u", "d", "2", "?"}.Template()),
            11);
  // An empty registered ID compares as if field 60 did not differ.
  EXPECT_EQ(CompareTemplateRecord(base, Rec{"T", "1", "u", "d", "1", "?"}.Template()), 0);
  // Field 57 takes part: another date is never the same.
  EXPECT_EQ(CompareTemplateRecord(base, Rec{"T", "1", "u", "e", "1"}.Template()), 9999);
  EXPECT_EQ(CompareTemplateRecord("Seikei=", base), 9999);
}

TEST(TemplateRegistration, AccountStepFillsTheNewTitleOrDeclines) {
  ResetApp();
  App().mixiIdPassWord = "\t\t";
  ScriptedDialogs dialogs;
  std::vector<std::string> asked;
  AccountAsk ask = [&](const std::string& label, const std::string& kind) {
    asked.push_back(label + "|" + kind);
    if (kind == "mixi") return false;  // declined
    StoreAccount(kind, "user", "secret");
    return true;
  };
  TemplateList t = Templates({{"Folo", "folomy", "http://folo.test/", "", "", "?"},
                              {"Mix", "mixi", "http://mixi.test/", "", "", "?"},
                              {"Forum", "FC", "http://fc.test/", "", "", "?"}});
  platform::StringList titles;
  RegistrationResult r = RegisterTemplates(t, {0, 1, 2}, titles, ask);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], J("「Folo」へ登録します。") + "|folomy");
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(*r.panel, J("2個のﾀｲﾄﾙを登録しました"));
  ASSERT_EQ(titles.Count(), 2u);
  EXPECT_EQ(TitleNameOf(titles[0]), "Folo");
  EXPECT_EQ(F(titles[0], 60), "user");
  EXPECT_EQ(F(titles[0], 61), ScramblePassword(false, "secret"));
  EXPECT_EQ(TitleNameOf(titles[1]), "Forum");
  EXPECT_EQ(App().folomyIdPassWord, "user\t" + ScramblePassword(false, "secret") + "\t");
  EXPECT_EQ(App().defIdPassWord, "user\t" + ScramblePassword(false, "secret") + "\t");  // "FC" uses the common one
  EXPECT_EQ(App().mixiIdPassWord, "\t\t");

  // An empty account answered with "登録する" writes empty fields 60 and 61.
  ResetApp();
  TemplateList e = Templates({{"Empty", "1", "http://e.test/", "", "", "?"}});
  platform::StringList titles2;
  RegisterTemplates(e, {0}, titles2, [](const std::string&, const std::string& kind) {
    StoreAccount(kind, "", "");
    return true;
  });
  EXPECT_EQ(App().defIdPassWord, "\t\t");
  ASSERT_EQ(titles2.Count(), 1u);
  EXPECT_EQ(F(titles2[0], 60), "");
  EXPECT_EQ(F(titles2[0], 61), "");
}

TEST(TemplateRegistration, AccountKindsAndStoredForm) {
  ResetApp();
  EXPECT_EQ(AccountCaption("folomy"), J("ID ﾊﾟｽﾜｰﾄﾞ区分：folomy"));
  EXPECT_EQ(AccountCaption("mixi"), J("ID ﾊﾟｽﾜｰﾄﾞ区分：mixi"));
  EXPECT_EQ(AccountCaption("NifWeb"), J("ID ﾊﾟｽﾜｰﾄﾞ区分：共通"));
  EXPECT_EQ(&AccountSettingFor("NifWeb"), &App().defIdPassWord);
  // A TAB pasted into the ID cannot split the stored item string.
  StoreAccount("mixi", "a\tb", "p\tq");
  EXPECT_EQ(FindAnsiStrItem(App().mixiIdPassWord, '\t', 1), "ab");
  EXPECT_EQ(ScramblePassword(true, FindAnsiStrItem(App().mixiIdPassWord, '\t', 2)), "p\tq");
}

TEST(TemplateFiles, ListingLoadingNamesAndIcons) {
  TempDir dir;
  WriteFile(dir.file("b.tpl"), "");
  WriteFile(dir.file("A.TPL"), "");
  WriteFile(dir.file("c.tpl"), "");
  WriteFile(dir.file("notes.txt"), "");
  const std::vector<std::string> files = ListTemplateFiles(dir.path());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], dir.file("A.TPL"));
  EXPECT_EQ(files[1], dir.file("b.tpl"));
  EXPECT_EQ(files[2], dir.file("c.tpl"));

  // Only "Seikei=" lines count; a long name is cut to 500 bytes on a character boundary.
  std::string longName = "x";
  for (int i = 0; i < 300; ++i) longName += J("表");
  WriteFile(dir.file("b.tpl"), "; comment\r\n" + Rec{"One", "RSS", "u1", "d1"}.Template() + "\r\nseikei=lower\r\n" +
                                   Rec{longName, "0"}.Template() + "\r\n");
  TemplateList t;
  ASSERT_TRUE(t.Load(dir.file("b.tpl")));
  ASSERT_EQ(t.lines.Count(), 2u);
  EXPECT_EQ(t.names[0], "One");
  EXPECT_EQ(t.urls[0], "u1");
  EXPECT_EQ(t.dates[0], "d1");
  EXPECT_EQ(t.names[1].size(), 499u);
  EXPECT_EQ(t.names[1], CutShiftJisString(longName, 500));
  EXPECT_FALSE(t.Load(dir.file("missing.tpl")));
  EXPECT_EQ(t.lines.Count(), 0u);
  EXPECT_EQ(t.names.Count(), 0u);

  // A file saved in UTF-8 (with or without its mark) or in UTF-16 with its
  // mark lists every template, named in Shift_JIS with its half-width kana;
  // a Shift_JIS file is taken byte for byte.
  const std::string first = Rec{J("ﾃﾝﾌﾟﾚｰﾄ〜表示"), "1", "http://a/"}.Template();
  const std::string sjis = first + "\r\n" +
                           Rec{J("二番目"), "1", "http://b/"}.Template() + "\r\n";
  const std::string utf8 = platform::SjisToUtf8(sjis);
  std::u16string wide = QString::fromStdString(utf8).toStdU16String();
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : wide) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  for (const std::string& bytes : {sjis, utf8, "\xEF\xBB\xBF" + utf8, utf16}) {
    WriteFile(dir.file("u.tpl"), bytes);
    ASSERT_TRUE(t.Load(dir.file("u.tpl")));
    ASSERT_EQ(t.lines.Count(), 2u);
    EXPECT_EQ(t.lines[0], first);
    EXPECT_EQ(t.names[1], J("二番目"));
  }

  const std::pair<const char*, int> icons[] = {{"1", 2},      {"B", 2}, {"TV", 2}, {"FC", 3}, {"folomy", 5},
                                               {"mixi", 7},   {"RSS", 6}, {"F", 4},  {"W3", 8}, {"NifWeb", 1},
                                               {"0", -1},     {"", -1}};
  for (auto [kind, icon] : icons) EXPECT_EQ(TemplateIconIndex(kind), icon) << kind;
}

}  // namespace
