// The routes of the format stage for board titles: the @nifty forum board,
// the folomy and mixi communities and BusinessSpace. Their fetched pages are
// read by the board readers into message records, filtered to what is new
// since the source's install date and threaded into the document text.
#pragma once
#include <functional>
#include <string>

struct PatrolState;

enum class BoardRoute { Nifty, Folomy, Mixi, BusinessSpace };

// The page readers the routes call: the board readers of the program unless
// a test puts others in (an empty entry restores the program's own).
struct BoardReaders {
  std::function<bool(const std::string& path)> niftyBoard;
  std::function<bool(const std::string& path, const std::string& title, const std::string& url)> folomy, mixi,
      businessSpace;
};
BoardReaders& Readers();

struct BoardRouteOutcome {
  bool makeDocument = true;  // the format stage's tail runs for the title
  bool perTopic = false;     // the topics were installed one by one already
  bool cutOff = false;       // the page ended inside a message: later ones are missing
};

// The @nifty board route on the title's own page file.
BoardRouteOutcome RunNiftyBoardRoute(const std::string& titleName, const std::string& pagePath);

// A community route on the topic pages of the title's links (subURLList with
// its flags and texts), reading only pages fetched in this run.
BoardRouteOutcome RunCommunityRoute(BoardRoute route, PatrolState& state, const std::string& titleName);
