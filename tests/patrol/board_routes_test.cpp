// The board routes of the format stage, with fake page readers: what each
// topic yields, the documents made, the no-message text and the install date.
#include <gtest/gtest.h>

#include <map>

#include "boards/Messages.h"
#include "docbuild/FileCommands.h"
#include "patrol/BoardRoutes.h"
#include "platform/Codec.h"
#include "tests/boards/BoardsTestUtil.h"
#include "tests/patrol/FormatTestUtil.h"
#include "tests/support/ScriptedDialogs.h"

using boards_test::Msg;
using format_test::FormatFixture;

namespace {

// The messages each topic address gives; an address not listed has no page
// the reader can read.
using Topics = std::map<std::string, std::vector<Msg>>;

struct BoardFixture : FormatFixture {
  Topics topics;
  std::vector<std::string> read;  // the addresses the readers were given

  BoardFixture() {
    auto reader = [this](const std::string&, const std::string& title, const std::string& url) {
      read.push_back(url);
      const auto it = topics.find(url);
      if (it == topics.end()) return false;
      boards_test::FillList(it->second, title);
      return true;
    };
    Readers() = {[this](const std::string&) {
                   read.push_back("nifty");
                   return false;
                 },
                 reader, reader, reader};
    App().folomyInstallDate = App().mixiInstallDate = App().BusinessSpaceInstallDate = "2008/01/01 00:00:00";
  }
  ~BoardFixture() { Readers() = {}; }

  // A community title whose links are the given topics (all selected unless
  // numbers name some).
  void Title(const std::string& kind, const std::vector<std::string>& links, const std::string& numbers = "") {
    AddRow("Club", kind, "http://h/club", {{32, "1"}, {55, numbers.empty() ? "0" : "1"}, {56, numbers}});
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& l : links) {
      pairs.push_back({l, "Topic " + l.substr(l.size() - 1)});
      LinkPage(l, "topic page");
    }
    SetLinks("Club", pairs);
    TitlePage("Club", "<html>top</html>");
  }
  std::string Option(const std::string& noDocument, const std::string& perTopic) {
    return "1\t0\t0\t2\t" + noDocument + "\t0\t1\t10\t" + perTopic + "\t";
  }
};

std::vector<Msg> New(const std::string& day, const std::string& body) {
  return {{"1", "2008/02/" + day + " 10:00:00", "", "", "", {body + " one"}},
          {"2", "2008/02/" + day + " 11:00:00", "", "", "", {body + " two"}}};
}
std::vector<Msg> Old() { return {{"1", "2007/12/01 10:00:00"}, {"2", "2007/12/02 10:00:00"}}; }

TEST(BoardRoutes, OneDocumentFromTheTopicsWithNewMessages) {
  BoardFixture f;
  App().folomyOption = f.Option("1", "0");
  f.Title("folomy1", {"http://h/t1", "http://h/t2", "http://h/t3"});
  f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t2", Old()}};  // t3 unreadable
  FormatWebPages(f.s);
  ASSERT_EQ(f.Documents(), 1u);
  const std::string text = f.Stored("Club");
  EXPECT_NE(text.find("first one"), std::string::npos);
  EXPECT_EQ(text.find(J("メッセージはありません。")), std::string::npos);
  EXPECT_EQ(App().folomyInstallDate, "2008/02/05 11:00:00");
  EXPECT_EQ(f.read.size(), 3u);
  EXPECT_EQ(f.Read(PreFormatPath("Club")), f.Read(ConvertedPagePath("Club")));
}

TEST(BoardRoutes, NothingNewGivesTheNoMessageDocumentOrNone) {
  for (const std::string noDocument : {"1", "0"}) {
    BoardFixture f;
    App().mixiOption = f.Option(noDocument, "0");
    f.Title("mixi1", {"http://h/t1"});
    f.topics = {{"http://h/t1", Old()}};
    // The gathered document, as the install is handed it (the last text
    // the display font is chosen for).
    const FileCommandHooks saved = FileHooks();
    std::string gathered;
    FileHooks().SelectFontForText = [&gathered](const std::string& text) { gathered = text; };
    FormatWebPages(f.s);
    FileHooks() = saved;
    if (noDocument == "1") {
      EXPECT_EQ(f.Documents(), 0u);
      EXPECT_FALSE(std::filesystem::exists(ConvertedPagePath("Club")));
    } else {
      ASSERT_EQ(f.Documents(), 1u);
      EXPECT_EQ(gathered, "http://h/club\r\n\r\n" + J("メッセージはありません。") + "\r\n");
    }
    EXPECT_EQ(App().mixiInstallDate, "2008/01/01 00:00:00");
  }
}

TEST(BoardRoutes, OneDocumentPerTopic) {
  for (const std::string noDocument : {"0", "1"}) {
    BoardFixture f;
    App().folomyOption = f.Option(noDocument, "1");
    f.Title("folomy1", {"http://h/t1", "http://h/t2", "http://h/t3", "http://h/t4"}, "1,2,4");
    f.topics = {{"http://h/t1", New("05", "first")},
                {"http://h/t2", New("06", "second")},
                {"http://h/t3", New("07", "unselected")},
                {"http://h/t4", Old()}};
    FormatWebPages(f.s);
    std::vector<std::string> names;
    for (const DocListRow& row : StandInDocListRows()) names.push_back(row.name);
    if (noDocument == "0") {
      EXPECT_EQ(names, std::vector<std::string>({"Topic1", "Topic2", "Topic4"}));
      EXPECT_NE(f.Stored("Topic 4").find(J("メッセージはありません。")), std::string::npos);
    } else {
      EXPECT_EQ(names, std::vector<std::string>({"Topic1", "Topic2"}));
    }
    EXPECT_NE(f.Stored("Topic 1").find("first two"), std::string::npos);
    EXPECT_EQ(f.Stored("Topic 1").find("second"), std::string::npos);
    EXPECT_NE(f.Stored("Topic 2").find("second one"), std::string::npos);
    EXPECT_EQ(std::count(f.read.begin(), f.read.end(), "http://h/t3"), 0);
  }
}

// Per topic, topics of one name (after the cleaning of file names) share one
// document with the threads of all of them: neither replaces the other.
TEST(BoardRoutes, TopicsOfOneNameShareTheirDocument) {
  BoardFixture f;
  App().folomyOption = f.Option("0", "1");
  f.AddRow("Club", "folomy1", "http://h/club", {{32, "1"}, {55, "0"}});
  f.SetLinks("Club", {{"http://h/t1", "Chat"}, {"http://h/t2", "Old"}, {"http://h/t3", "Chat"},
                      {"http://h/t4", "Old"}, {"http://h/t5", "Ch/at"}});
  for (const char* t : {"http://h/t1", "http://h/t2", "http://h/t3", "http://h/t4", "http://h/t5"})
    f.LinkPage(t, "topic page");
  f.TitlePage("Club", "<html>top</html>");
  f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t2", Old()}, {"http://h/t3", New("06", "second")},
              {"http://h/t4", Old()}, {"http://h/t5", New("07", "third")}};
  FormatWebPages(f.s);
  const std::string chat = f.Stored("Chat");
  const std::size_t first = chat.find("first one"), second = chat.find("second one"), third = chat.find("third one");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_NE(third, std::string::npos);
  EXPECT_TRUE(first < second && second < third);
  EXPECT_NE(f.Stored("Old").find(J("メッセージはありません。")), std::string::npos);
  EXPECT_EQ(App().folomyInstallDate, "2008/02/07 11:00:00");
}

// Topics of one name in two communities of one run share their document as
// well: the second community's threads follow the first's.
TEST(BoardRoutes, TopicsOfOneNameInTwoCommunitiesShareTheirDocument) {
  BoardFixture f;
  App().mixiOption = f.Option("0", "1");
  for (const char* club : {"ClubA", "ClubB"}) {
    const std::string base = std::string("http://h/") + club;
    f.AddRow(club, "mixi1", base, {{32, "1"}, {55, "0"}});
    f.SetLinks(club, {{base + "/chat", "Chat"}, {base + "/quiet", "Quiet"}});
    f.LinkPage(base + "/chat", "topic page");
    f.LinkPage(base + "/quiet", "topic page");
    f.TitlePage(club, "<html>top</html>");
  }
  f.topics = {{"http://h/ClubA/chat", New("05", "first")}, {"http://h/ClubA/quiet", New("06", "quiet")},
              {"http://h/ClubB/chat", New("07", "second")}, {"http://h/ClubB/quiet", Old()}};
  FormatWebPages(f.s);
  const std::string chat = f.Stored("Chat");
  const std::size_t first = chat.find("first one"), second = chat.find("second one");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Nothing new in the second community's topic keeps the first's threads.
  EXPECT_NE(f.Stored("Quiet").find("quiet two"), std::string::npos);
  EXPECT_EQ(App().mixiInstallDate, "2008/02/07 11:00:00");
}

// A document whose text cannot be stored leaves the install date where the
// run began, also when a topic before or after it is made.
TEST(BoardRoutes, ADocumentNotMadeLeavesTheInstallDate) {
  struct Case {
    const char* perTopic;
    const char* blocked;  // the document whose text a folder takes the place of
    const char* dateAfter;
  } cases[] = {
      {"0", "Club", "2008/01/01 00:00:00"},
      {"1", "Topic2", "2008/01/01 00:00:00"},
      {"1", "Topic1", "2008/01/01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    BoardFixture f;
    App().folomyOption = f.Option("1", c.perTopic);
    f.Title("folomy1", {"http://h/t1", "http://h/t2"});
    f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t2", New("06", "second")}};
    std::filesystem::create_directories(f.fx.Path(std::string("USER/") + c.blocked + ".txt"));
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(std::string(c.blocked) + ".txtに書き込めません。");
    FormatWebPages(f.s);
    EXPECT_EQ(App().folomyInstallDate, c.dateAfter);
  }
}

// A topic whose page failed to come in this run holds the install date where
// the run began, so the next patrol offers its messages although the topics
// that came were newer; a topic left out as unchanged does not.
TEST(BoardRoutes, ATopicWhosePageFailedHoldsTheInstallDate) {
  struct Case {
    const char* perTopic;
    bool failed;  // else unchanged
    const char* dateAfter;
  } cases[] = {
      {"0", true, "2008/01/01 00:00:00"},
      {"1", true, "2008/01/01 00:00:00"},
      {"0", false, "2008/02/06 11:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.perTopic) + (c.failed ? " failed" : " unchanged"));
    BoardFixture f;
    App().mixiOption = f.Option("1", c.perTopic);
    f.Title("mixi1", {"http://h/t1", "http://h/t2", "http://h/t3"});
    f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t3", New("06", "third")}};
    const std::string page = LinkPagePath("http://h/t2");
    f.s.fetchedPageFiles.Delete(static_cast<std::size_t>(f.s.fetchedPageFiles.IndexOf(page)));
    if (c.failed) f.s.failedLinkPages.insert(page);
    FormatWebPages(f.s);
    EXPECT_EQ(App().mixiInstallDate, c.dateAfter);
    const std::string text = f.Stored(std::string(c.perTopic) == "1" ? "Topic3" : "Club");
    EXPECT_NE(text.find("third two"), std::string::npos) << text;
  }
}

// Sources that share an install date: one whose document is not made keeps
// its messages for the next run, though a source after it in the run is made
// with newer ones (a topic of the same title, or another feed).
TEST(BoardRoutes, AFailedSourceIsNotPassedOverForANewerOne) {
  const std::string day5 = "<item><title>five</title><pubDate>2008-02-05T10:00:00</pubDate></item>";
  const std::string day6 = "<item><title>six</title><pubDate>2008-02-06T10:00:00</pubDate></item>";
  struct Case {
    const char* what;
    const char* blocked;  // made in the second run
    std::string AppState::*installDate;
    std::string wanted;  // in the blocked document of the second run
  } cases[] = {
      {"topics", "Topic1", &AppState::folomyInstallDate, "first one"},
      {"feeds", "FeedA", &AppState::rssInstallDate, J("■") + "five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardFixture f;
    App().folomyOption = f.Option("1", "1");
    App().rssOption = "1\t0\t0\t";
    App().rssInstallDate = "2008/01/01 00:00:00";
    if (std::string(c.what) == "topics") {
      f.Title("folomy1", {"http://h/t1", "http://h/t2"});
      f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t2", New("06", "second")}};
    } else {
      for (const auto& [title, feed] : {std::pair{"FeedA", day5}, std::pair{"FeedB", day6}}) {
        f.AddRow(title, "RSS", std::string("http://h/") + title);
        f.TitlePage(title, "<rss><channel>" + feed + "</channel></rss>");
      }
    }
    const std::filesystem::path blocked = f.fx.Path(std::string("USER/") + c.blocked + ".txt");
    std::filesystem::create_directories(blocked);
    {
      testing_support::ScriptedDialogs dialogs;
      dialogs.ExpectMessage(std::string(c.blocked) + ".txtに書き込めません。");
      FormatWebPages(f.s);
    }
    EXPECT_EQ(App().*c.installDate, "2008/01/01 00:00:00");
    std::filesystem::remove(blocked);
    FormatWebPages(f.s);
    EXPECT_NE(f.Stored(c.blocked).find(c.wanted), std::string::npos);
  }
}

TEST(BoardRoutes, NiftyBoardPageUnreadable) {
  for (const std::string noDocument : {"0", "1"}) {
    BoardFixture f;
    App().NifWebOption = "1\t0\t0\t0\t0\t\t" + noDocument + "\t";
    f.AddRow("FFORUM_1", "no:", "http://h/board");
    f.TitlePage("FFORUM_1", "<html>board</html>");
    FormatWebPages(f.s);
    EXPECT_EQ(f.read, std::vector<std::string>({"nifty"}));
    EXPECT_EQ(f.Documents(), noDocument == "0" ? 1u : 0u);
    if (noDocument == "0") {
      EXPECT_NE(f.Stored("FFORUM_1").find(J("メッセージはありません。")), std::string::npos);
    }
  }
}

TEST(BoardRoutes, BusinessSpaceWithoutSelectedTopicsStillWritesItsCopy) {
  BoardFixture f;
  App().BusinessSpaceOption = f.Option("1", "1");
  f.Title("BusinessSpace1", {"http://h/t1"}, "2");
  f.topics = {{"http://h/t1", New("05", "first")}};
  FormatWebPages(f.s);
  EXPECT_EQ(f.Documents(), 0u);
  EXPECT_TRUE(f.read.empty());
  EXPECT_TRUE(std::filesystem::exists(PreFormatPath("Club")));
}

TEST(BoardRoutes, TitleWithoutFollowedLinksHasNoTopics) {
  BoardFixture f;
  App().folomyOption = f.Option("0", "0");
  f.Title("folomy1", {"http://h/t1"});
  f.s.webFollowLinksList[0] = "0";
  f.topics = {{"http://h/t1", New("05", "first")}};
  FormatWebPages(f.s);
  EXPECT_TRUE(f.read.empty());
  ASSERT_EQ(f.Documents(), 1u);
  EXPECT_NE(f.Stored("Club").find(J("メッセージはありません。")), std::string::npos);
}

// Every page of a run is filtered against the install date the run began
// with: a second topic whose messages are older than the first topic's
// newest keeps them, and the stored date is the newest of all, never lower.
TEST(BoardRoutes, InstallDateOfTheRunStart) {
  BoardFixture f;
  App().folomyOption = f.Option("1", "0");
  f.Title("folomy1", {"http://h/t1", "http://h/t2"});
  f.topics = {{"http://h/t1", New("20", "late")}, {"http://h/t2", New("03", "early")}};
  FormatWebPages(f.s);
  ASSERT_EQ(f.Documents(), 1u);
  const std::string text = f.Stored("Club");
  EXPECT_NE(text.find("late one"), std::string::npos);
  EXPECT_NE(text.find("early one"), std::string::npos);
  EXPECT_EQ(App().folomyInstallDate, "2008/02/20 11:00:00");
  // The next run starts from the stored date: the early topic is old now.
  f.read.clear();
  App().folomyInstallDate = "2008/03/01 00:00:00";
  f.topics["http://h/t1"] = New("21", "newer");
  FormatWebPages(f.s);
  EXPECT_EQ(App().folomyInstallDate, "2008/03/01 00:00:00");
}

// With the TTY-style log on, the message-log file of a community holds the
// new messages of every topic of the run, whether the topics share one
// document or make one each; the next run's file holds that run's alone.
TEST(BoardRoutes, MessageLogFileHoldsEveryTopicOfTheRun) {
  for (const std::string perTopic : {"0", "1"}) {
    SCOPED_TRACE(perTopic);
    BoardFixture f;
    const std::string folder = f.fx.Path("ttylog");
    std::filesystem::create_directories(folder);
    App().NifWebOption = "0\t1\t240\t0\t1\t" + folder + "\t";
    App().folomyOption = f.Option("0", perTopic);
    f.Title("folomy1", {"http://h/t1", "http://h/t2"});
    f.topics = {{"http://h/t1", New("05", "first")}, {"http://h/t2", New("06", "second")}};
    FormatWebPages(f.s);
    std::string log = testing_support::ReadFile(folder + "/Club.LOG");
    for (const char* body : {"first one", "first two", "second one", "second two"})
      EXPECT_NE(log.find(body), std::string::npos) << body << "\n" << log;

    f.topics = {{"http://h/t1", New("07", "third")}, {"http://h/t2", Old()}};
    FormatWebPages(f.s);
    log = testing_support::ReadFile(folder + "/Club.LOG");
    EXPECT_NE(log.find("third one"), std::string::npos) << log;
    EXPECT_EQ(log.find("first one"), std::string::npos) << log;
    EXPECT_EQ(log.find("second one"), std::string::npos) << log;
  }
}

}  // namespace
