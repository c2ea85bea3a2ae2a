// The @nifty forum template file: the board records of a discovery run
// ("ForumListResult.txt") become "NiftyForum1.tpl", one board title record per
// board behind "Seikei=", for the template dialog to register.
#pragma once
#include <functional>
#include <string>

#include "platform/DateTime.h"

// How a board's locator line gives its address.
enum class BoardAddressForm { None, Mes, MesS, NbbinHttp, NbbinHttps, NbbinS };

// One discovered board, as the template writer hands it to the record builder.
struct BoardDescription {
  std::string title;         // forum code, separator, board name
  BoardAddressForm form = BoardAddressForm::None;
  std::string address;       // the board page's address (with an address form)
  std::string kindAndId;     // "no:ID..." or any other text (without one)
  std::string loginMarker = "?";
  std::string password;
};

// The address form a locator line begins with (scheme, host and path prefix
// on the table of site hosts), None for anything else.
BoardAddressForm BoardAddressFormOf(std::string_view locator);

// The title record of one board: 75 fields, each followed by a TAB. The 16
// @nifty board kinds get the board settings; any other kind the fallback
// record that names no board and patrols on no day. now is field 57.
std::string BuildBoardTemplateRecord(const BoardDescription& board, TDateTime now);

// workDir + "/ForumListResult.txt" and workDir + "/NiftyForum1.tpl".
std::string ForumListResultPath();
std::string NiftyForumTemplatePath();

// Reads the board records (three lines each; an incomplete last one and those
// with an empty title or locator are passed over) and writes the template
// file whole. A missing result file or a failed write leaves the old template
// file; every step is told through status. True when the template file was
// written.
bool CreateForumTemplates(const std::function<void(const std::string&)>& status, TDateTime now);
