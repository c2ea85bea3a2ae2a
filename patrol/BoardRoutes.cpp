#include "patrol/BoardRoutes.h"

#include "boards/FolomyPage.h"
#include "boards/InstallDateRun.h"
#include "boards/MessageLog.h"
#include "boards/Messages.h"
#include "boards/MixiPage.h"
#include "boards/NiftyBoardPage.h"
#include "core/AppState.h"
#include "core/Helpers.h"
#include "docbuild/InstallPipeline.h"
#include "patrol/FormatStage.h"
#include "patrol/PatrolState.h"
#include "patrol/WebConversion.h"
#include "patrol/WorkFiles.h"
#include "platform/DiskName.h"

namespace {

using PageReader = std::function<bool(const std::string&, const std::string&, const std::string&)>;

// The settings of one community source.
struct CommunitySource {
  std::string* option;
  std::string* installDate;
  PageReader read;
};

CommunitySource SourceOf(BoardRoute route) {
  AppState& a = App();
  const BoardReaders& r = Readers();
  switch (route) {
    case BoardRoute::Folomy:
      return {&a.folomyOption, &a.folomyInstallDate, r.folomy ? r.folomy : PageReader(ParseFolomyPage)};
    case BoardRoute::Mixi:
      return {&a.mixiOption, &a.mixiInstallDate, r.mixi ? r.mixi : PageReader(ParseMixiPages)};
    default:
      return {&a.BusinessSpaceOption, &a.BusinessSpaceInstallDate,
              r.businessSpace ? r.businessSpace : PageReader(ParseBusinessSpacePages)};
  }
}

std::string Item(const std::string& option, int n) { return FindAnsiStrItem(option, '\t', n); }

// What one page gave.
enum class Yield { Nothing, Messages, NoMessage };

// Steps 2 to 4 of the board calling protocol for one page that the reader
// has read (or failed to): filter against the run's install date, build and
// store the date, or the no-message text when the option asks for it.
Yield BuildFromRecords(bool read, const std::string& option, std::string& installDate, const std::string& since,
                       const std::string& titleName, bool clearFirst, int noDocumentItem) {
  AppState& a = App();
  if (read && CollectNewMessages(LogOption(option), NewestMesDate(since))) {
    if (clearFirst) a.editStrList.Clear();
    static int counter = 0;
    if (MakeBbsLog(LogOption(option), counter, titleName)) {
      StoreBoardInstallDate(installDate);
      return Yield::Messages;
    }
  }
  if (Item(option, noDocumentItem) == "1") return Yield::Nothing;
  ShowNoMessage();
  return Yield::NoMessage;
}

}  // namespace

BoardReaders& Readers() {
  static BoardReaders readers;
  return readers;
}

BoardRouteOutcome RunNiftyBoardRoute(const std::string& titleName, const std::string& pagePath) {
  AppState& a = App();
  const std::string since = BeginBoardSource(a.NifWebInstallDate);
  bool cutOff = false;
  const bool read =
      Readers().niftyBoard ? Readers().niftyBoard(pagePath) : ParseNiftyBoardPage(pagePath, &cutOff);
  switch (BuildFromRecords(read, a.NifWebOption, a.NifWebInstallDate, since, titleName, true, 7)) {
    case Yield::Messages:
      return {.cutOff = cutOff};
    case Yield::NoMessage:
      a.editStrList.Clear();
      a.editStrList.Add(NoMessageText());
      return {.cutOff = cutOff};
    default:
      return {false, false};
  }
}

BoardRouteOutcome RunCommunityRoute(BoardRoute route, PatrolState& state, const std::string& titleName) {
  AppState& a = App();
  const CommunitySource source = SourceOf(route);
  const std::string& option = *source.option;
  const bool perTopic = route != BoardRoute::BusinessSpace && Item(option, 9) == "1";
  const platform::StringList& urls = state.links.subURLList();
  const platform::StringList& topics = state.links.subURLtitleList();
  const platform::StringList& flags = state.links.subURLList1;

  a.editStrList.Clear();
  bool anyMessages = false;
  // Per topic, state.topicDocuments holds the text of each document made so
  // far in this run, by its file name. Topics of one name, in this community
  // or another, share a document which holds the threads of all of them;
  // made one by one, the later would replace the earlier.
  for (std::size_t k = 0; k < urls.Count(); ++k) {
    if (route != BoardRoute::BusinessSpace) a.bbsLogTextList.Clear();
    const std::string path = state.LinkPageFile(urls[k]);
    if (k >= flags.Count() || flags[k] != "1") continue;
    if (!IsFetchedPage(state, path)) {
      // A topic whose page did not come: the install date stays where the
      // run began, else the topics read after it would carry the date past
      // its new messages and no later patrol would offer them.
      if (state.failedLinkPages.contains(path))
        KeepInstallDateForRetry(*source.installDate, RunInstallDate(*source.installDate));
      continue;
    }
    const std::string topic = k < topics.Count() ? topics[k] : std::string();
    const std::string since = BeginBoardSource(*source.installDate);
    const std::string dateBefore = *source.installDate;
    const Yield got = BuildFromRecords(source.read(path, topic, urls[k]), option, *source.installDate, since,
                                       titleName, false, 5);
    if (got == Yield::Messages) anyMessages = true;
    if (perTopic && got != Yield::Nothing) {
      SaveConvertedText(titleName);
      // The install reloads editStrList from the document: the title's lines
      // wait beside it.
      platform::StringList titleLines = std::move(a.editStrList);
      std::string text = got == Yield::Messages ? a.bbsLogTextList.Text() : NoMessageText();
      const auto [shared, first] =
          state.topicDocuments.try_emplace(platform::DiskFileName(DocumentFileName(topic), ".txt"));
      // A later topic of the name adds its messages to the document; one with
      // nothing new leaves it as it is.
      if (first || got == Yield::Messages) {
        if (!first && shared->second != NoMessageText()) text = shared->second + text;
        // A topic's document not made: the next run offers its messages again.
        if (!InstallWebPage(text, topic)) KeepInstallDateForRetry(*source.installDate, dateBefore);
        shared->second = std::move(text);
      }
      a.editStrList = std::move(titleLines);
    }
  }

  BoardRouteOutcome out{true, perTopic};
  if (!anyMessages) {
    out.makeDocument = Item(option, 5) != "1";
    if (out.makeDocument) {
      a.editStrList.Clear();
      a.editStrList.Add(NoMessageText());
    }
  }
  if (route == BoardRoute::BusinessSpace || (out.makeDocument && !perTopic)) SaveConvertedText(titleName);
  return out;
}
