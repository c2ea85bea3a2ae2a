/*
 * Turns the three-line board records of a discovery run into template lines, one title record per
 * board. CreateForumTemplates reads the records, and BoardAddressFormOf matches each locator
 * against prefixes built from the site hosts. BuildBoardTemplateRecord then takes a kind from that
 * form, or from the locator's own text, and looks it up in the kind table. It fills a 75-field
 * TitleLine from the table row, or falls back to a fixed record when the kind is not in the table.
 * Host names are read from Sites() at every call.
 */
#include "boards/NiftyForumTemplate.h"

#include <array>

#include "boards/TitleLine.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/DiskName.h"

namespace {

// One row per board kind. mes chooses the family values and captions of the record, and login
// decides whether field 60 gets the login marker. scheme, host slot and path make up the front of
// field 31.
struct BoardKind {
  std::string_view code;
  bool mes;         // the mes family ("/mes/", "/mes_s/"), else nbbin
  bool login;       // the board needs a login: field 60 holds the login marker
  const char* scheme;
  int host;         // 0 boardHost, 1 nbbinHost, 2 nbbinHost1, 3 nbbinHost2
  const char* path;
};

// Codes are lower case with their ':' and are matched exactly. The digit suffix picks host slot 2
// or 3 only for the nbbin kinds; the mes kinds use boardHost whatever their suffix.
constexpr std::array<BoardKind, 16> kBoardKinds{{
    {"no:", true, false, "http://", 0, "/mes/cf_wrent/"},
    {"no1:", true, false, "http://", 0, "/mes/cf_wrent/"},
    {"no2:", true, false, "http://", 0, "/mes/cf_wrent/"},
    {"nf2:", true, false, "http://", 0, "/mes/cf_wrent/"},
    {"ns:", true, true, "http://", 0, "/mes_s/cf_wrent/"},
    {"ns1:", true, true, "http://", 0, "/mes_s/cf_wrent/"},
    {"ns2:", true, true, "http://", 0, "/mes_s/cf_wrent/"},
    {"open:", false, false, "http://", 1, "/nbbin/nb_wrent/"},
    {"open1:", false, false, "http://", 2, "/nbbin/nb_wrent/"},
    {"open2:", false, false, "http://", 3, "/nbbin/nb_wrent/"},
    {"semiopen:", false, false, "https://", 1, "/nbbin/nb_wrent/"},
    {"semiopen1:", false, false, "https://", 2, "/nbbin/nb_wrent/"},
    {"semiopen2:", false, false, "https://", 3, "/nbbin/nb_wrent/"},
    {"close:", false, true, "https://", 1, "/nbbin_s/nb_wrent/"},
    {"close1:", false, true, "https://", 2, "/nbbin_s/nb_wrent/"},
    {"close2:", false, true, "https://", 3, "/nbbin_s/nb_wrent/"},
}};

const std::string& KindHost(int host) {
  const SiteHosts& s = Sites();
  switch (host) {
    case 1: return s.nbbinHost;
    case 2: return s.nbbinHost1;
    case 3: return s.nbbinHost2;
    default: return s.boardHost;
  }
}

struct AddressForm {
  BoardAddressForm form;
  const char* scheme;
  bool nbbin;
  const char* path;
  const char* kind;
};

// Each form maps to the kind without a digit, so a locator with an address form always ends on
// host slot 0 or 1.
constexpr std::array<AddressForm, 5> kAddressForms{{
    {BoardAddressForm::Mes, "http://", false, "/mes/", "no:"},
    {BoardAddressForm::MesS, "http://", false, "/mes_s/", "ns:"},
    {BoardAddressForm::NbbinHttp, "http://", true, "/nbbin/", "open:"},
    {BoardAddressForm::NbbinHttps, "https://", true, "/nbbin/", "semiopen:"},
    {BoardAddressForm::NbbinS, "https://", true, "/nbbin_s/", "close:"},
}};

// The nbbin forms are matched on nbbinHost only, so a locator on nbbinHost1 or nbbinHost2 gets no
// form.
std::string FormPrefix(const AddressForm& f) {
  return std::string(f.scheme) + (f.nbbin ? Sites().nbbinHost : Sites().boardHost) + f.path;
}

std::string DateField(TDateTime now) { return platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now); }

// Used for any kind outside the table: field 1 holds no title and field 31 no address. Only zero
// flags, the date fields and field 75 are set.
std::string FallbackRecord(TDateTime now) {
  TitleLine r(75);
  r.SetRange(2, 8, "0");
  r.Set({11, 12, 29, 30, 32, 33, 35}, "0");
  r.SetRange(17, 19, "0");
  r.SetRange(24, 27, "0");
  r.SetRange(40, 47, "0");
  r.SetRange(50, 55, "0");
  r.Field(57) = DateField(now);
  r.Field(58) = "mmdd_hhnnss";
  r.Field(59) = J("自動");
  r.Field(75) = J("■");
  return r.Compose();
}

}  // namespace

BoardAddressForm BoardAddressFormOf(std::string_view locator) {
  for (const AddressForm& f : kAddressForms)
    if (locator.starts_with(FormPrefix(f))) return f.form;
  return BoardAddressForm::None;
}

std::string BuildBoardTemplateRecord(const BoardDescription& board, TDateTime now) {
  TestLogStr("ed9", board.kindAndId);
  const AddressForm* form = nullptr;
  // Each form appears once in the table, so at most one entry matches. None matches no entry and
  // leaves form null.
  for (const AddressForm& f : kAddressForms)
    if (f.form == board.form) form = &f;
  // Without a form, the kind is the first ':'-item of kindAndId plus ':'. Example: "OPEN1:abc:x"
  // gives "OPEN1:", which is lowered next to "open1:", a code the table knows.
  std::string kind = form ? std::string(form->kind) : FindAnsiStrItem(board.kindAndId, ':', 1) + ":";
  kind = platform::SjisToLowerAscii(kind);
  TestLogStr("WebKubun", kind);

  const BoardKind* k = nullptr;
  for (const BoardKind& c : kBoardKinds)
    if (kind == c.code) k = &c;
  if (!k) return FallbackRecord(now);

  TitleLine r(75);
  r.Field(1) = deleteFileNameString(board.title);
  TestLogStr("e1", r.Field(1));
  // Third path segment of the address, or the text between the first two ":".
  const std::string id = form ? FindAnsiStrItem(board.address, '/', 6) : FindAnsiStrItem(board.kindAndId, ':', 2);
  const std::string family = k->mes ? "1" : "0";
  r.Set({2, 4, 5}, family);
  r.Set({3, 6, 7}, "1");
  r.Set({8, 11, 12, 17, 18, 19}, "0");
  r.Field(9) = k->mes ? J("[ 前へ | 次へ ]") : J("[  前のページ  |  次のページ  ]");
  r.Field(14) = "20";
  if (k->mes) {
    r.Field(15) = J("このユーザーへのアクション。");
    r.Field(16) = J("拒否リストに登録する。");
  }
  r.Field(20) = "4";
  r.Field(21) = kMessageNumberIndexPattern;
  r.Field(22) = "1";
  r.Field(23) = "50";
  r.Field(24) = "1";
  r.Set({25, 26, 28, 29}, "0");
  r.Field(27) = "1";
  r.Field(30) = kind;
  r.Field(31) = std::string(k->scheme) + KindHost(k->host) + k->path + id;
  r.Set({32, 33, 35}, "0");
  r.SetRange(40, 46, "1");
  r.Field(47) = "0";
  r.Set({48, 49}, "1");
  r.SetRange(50, 55, "0");
  r.Field(57) = DateField(now);
  r.Field(58) = "mmdd_hhnnss";
  r.Field(59) = J("自動");
  // Only the login kinds (ns, ns1, ns2 and the close ones) carry the marker. The password goes
  // into field 61 for every kind.
  r.Field(60) = k->login ? board.loginMarker : std::string();
  r.Field(61) = board.password;
  r.Field(62) = "/wr_page=1/wr_type=M";
  r.Field(75) = J("■");
  return r.Compose();
}

std::string ForumListResultPath() { return platform::JoinPath(workDir, "ForumListResult.txt"); }
std::string NiftyForumTemplatePath() { return platform::JoinPath(workDir, "NiftyForum1.tpl"); }

bool CreateForumTemplates(const std::function<void(const std::string&)>& status, TDateTime now) {
  const std::string input = ForumListResultPath();
  platform::StringList lines;
  if (!platform::FileExists(input)) {
    status(platform::DiskPathToSjis(input) + J("がありません。"));
    return false;
  }
  if (!lines.LoadFromFile(input)) {
    status(platform::DiskPathToSjis(input) + J("を読めませんでした。"));
    return false;
  }
  // Integer division drops an incomplete last record: eight lines give two boards, and the last
  // two lines are ignored.
  const std::size_t n = lines.Count() / 3;
  platform::StringList out;
  for (std::size_t k = 0; k < n; ++k) {
    status("(" + std::to_string(k + 1) + "/" + std::to_string(n) + ")" + J("ﾃﾝﾌﾟﾚｰﾄ作成中･･･"));
    const std::string& title = lines[3 * k];
    const std::string& locator = lines[3 * k + 1];
    if (title.empty() || locator.empty()) continue;
    BoardDescription board;
    board.title = title;
    // A locator with a form becomes the address. Otherwise it becomes the kind-and-id text, which
    // the builder splits on ':'.
    board.form = BoardAddressFormOf(locator);
    (board.form == BoardAddressForm::None ? board.kindAndId : board.address) = locator;
    out.Add("Seikei=" + BuildBoardTemplateRecord(board, now));
  }
  // The file is written once, after every record is built. With no usable record the list saved is
  // empty, and the run still reports success.
  if (!out.SaveToFile(NiftyForumTemplatePath())) {
    status(platform::DiskPathToSjis(NiftyForumTemplatePath()) + J("を保存できませんでした。"));
    return false;
  }
  status(J("自動作成終了しました。"));
  return true;
}
