#include "patrol/Pop3Reception.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "docbuild/InstallPipeline.h"
#include "importers/MailImport.h"
#include "importers/MailParser.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Pop3.h"
#include "platform/Sjis.h"
#include "titles/MailAccounts.h"

namespace {

std::string ReceivedMailPath() {
  return platform::JoinPath(platform::JoinPath(workDir, "01"), "ReceivedMail.txt");
}

bool Cancelled(const Pop3MailPage& page) { return page.cancelFlag ? *page.cancelFlag : patrolCancelled; }

void SetLine(Pop3MailPage& page, int line, const std::string& text) {
  (line == 1 ? page.statusLine1 : page.statusLine2) = text;
  if (page.onStatus) page.onStatus(line, text);
}

// Status line 1, shown in the main window as well.
void Status(Pop3MailPage& page, const std::string& text) {
  SetLine(page, 1, text);
  ShowStatus(text);
}

std::string Counter(int i, int n) { return "(" + std::to_string(i) + "/" + std::to_string(n) + ")"; }

std::string ReasonOf(const platform::Pop3Reply& reply) {
  using F = platform::Pop3Failure;
  switch (reply.failure) {
    case F::Connect: return J("サーバーに接続できません。");
    case F::Login: return J("ユーザーIDかパスワードが違います。");
    case F::Certificate: return J("サーバーの証明書を確認できません。");
    case F::TimedOut: return J("サーバーから応答がありません。");
    case F::Dropped: return J("接続が切れました。");
    case F::Refused: return J("サーバーが要求を拒否しました。");
    case F::OutOfFiles: return J("開いているファイルが多すぎます。");
    default: return J("サーバーの応答が正しくありません。");
  }
}

// The failure of a reception: the server and the reason in the status lines
// and the error log; no message box, since a timed run may be unattended.
void ShowFailure(Pop3MailPage& page, const std::string& server, const platform::Pop3Reply& reply) {
  const std::string reason = ReasonOf(reply);
  SetLine(page, 1, server + J("とのメール受信に失敗しました。"));
  SetLine(page, 2, reason);
  ShowStatus(page.statusLine1 + " " + reason);
  WriteErrLog(server, J("メール受信"), reason);
  page.failure = page.statusLine1 + "\n" + reason;
}

// The ID as the server gave it, cut before its first line end; "" when it
// holds a byte that no unique ID has (blanks, control bytes, 8-bit bytes).
std::string CutId(const std::string& id) {
  std::string cut = id.substr(0, id.find_first_of("\r\n"));
  for (unsigned char c : cut)
    if (c < 0x21 || c > 0x7E) return std::string();
  return cut;
}

// The first non-empty ID the server gives for each number of a UIDL answer.
std::unordered_map<int, std::string> IdsByNumber(const std::string& data) {
  std::unordered_map<int, std::string> byNumber;
  for (platform::Pop3Listing& entry : platform::ParsePop3Listing(data)) {
    std::string& id = byNumber[entry.number];
    if (id.empty()) id = std::move(entry.item);
  }
  return byNumber;
}

// The mailbox an account reads: its user ID on its server. Its name, port
// and password may change; the mailbox and the IDs received from it stay.
std::string MailboxOf(const AccountFields& account) {
  return account.user + "@" + platform::SjisToLowerAscii(account.server);
}

// Makes messageIdList and receivedIdList hold the IDs received before from
// mailbox, and pop3InstallDate its since-date. Each account has its own
// mails, and two servers may give one ID to different mails: the IDs of the
// mailbox received last are put aside under that mailbox and those put aside
// for this one are taken up. The IDs of a settings file that names no
// mailbox are taken as this one's, and so are those of the mailbox received
// last when no account reads it any more, it was received under this
// account's name (its server or user ID was changed) and none were put aside
// for this one. The IDs of mailboxes that no account reads are not kept: an
// account that reads another mailbox never takes them, for its mails may
// carry the same IDs.
void TakeIdsOf(const std::string& mailbox, const std::string& account) {
  AppState& a = App();
  const std::string stored = a.messageIdMailbox.Empty() ? std::string() : a.messageIdMailbox[0];
  const std::size_t cut = stored.find('\t');
  const std::string last = stored.substr(0, cut);
  const std::string lastAccount = cut == std::string::npos ? std::string() : stored.substr(cut + 1);
  a.messageIdMailbox = platform::StringList(std::vector<std::string>{mailbox + "\t" + account});
  std::unordered_set<std::string> read;
  for (const std::string& record : a.mailAccountList) read.insert(MailboxOf(ReadAccount(record)));
  std::vector<std::string> own, kept;
  for (const std::string& entry : a.mailboxIdList) {
    const std::size_t tab = entry.find('\t');
    if (tab == std::string::npos) continue;
    const std::string of = entry.substr(0, tab);
    if (of == mailbox) own.push_back(entry.substr(tab + 1));
    else if (of != last && read.count(of) > 0) kept.push_back(entry);
  }
  if (last.empty() || last == mailbox) {
    a.mailboxIdList = platform::StringList(std::move(kept));
    return;
  }
  const bool lastRead = read.count(last) > 0;
  if (lastRead)
    for (const std::string& id : a.receivedIdList) kept.push_back(last + "\t" + id);
  a.mailboxIdList = platform::StringList(std::move(kept));
  if (own.empty() && !lastRead && lastAccount == account) return;
  a.messageIdList = platform::StringList(own);
  a.receivedIdList = platform::StringList(std::move(own));
  // The since-date of the received mail is the mailbox's own as well: the
  // mails of one account are not older than those of another.
  a.pop3InstallDateOf[last] = a.pop3InstallDate;
  const auto date = a.pop3InstallDateOf.find(mailbox);
  a.pop3InstallDate = date != a.pop3InstallDateOf.end() ? date->second : kFirstPop3InstallDate;
  if (date != a.pop3InstallDateOf.end()) a.pop3InstallDateOf.erase(date);
}

}  // namespace

Pop3MailPage& PatrolMailPage() {
  static Pop3MailPage page;
  return page;
}

namespace {

// The whole header field of a message's lines whose name (with its colon, in
// lower case) is given, continuation lines joined; "" when there is none.
std::string HeaderField(const platform::StringList& header, const std::string& name) {
  std::string value;
  bool in = false;
  for (const std::string& line : header) {
    if (line.empty()) break;
    if (in && (line[0] == ' ' || line[0] == '\t')) {
      value += line;
      continue;
    }
    in = false;
    if (line.size() >= name.size() && platform::SjisToLowerAscii(line.substr(0, name.size())) == name) {
      in = true;
      value = line.substr(name.size());
    }
  }
  const std::size_t b = value.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : value.substr(b);
}

// The ID a mail is known by when the server gives it none: its Message-ID
// without the blanks of folding; "" when it has none that can be stored.
std::string MessageIdOf(const platform::StringList& header) {
  std::string id = HeaderField(header, "message-id:");
  std::erase_if(id, [](char c) { return c == ' ' || c == '\t'; });
  return CutId(id);
}

}  // namespace

std::string MailSubject(const platform::StringList& header) { return HeaderField(header, "subject:"); }

bool ReceivePop3Mail(bool offline) {
  Pop3MailPage& page = PatrolMailPage();
  AppState& a = App();
  page.failure.clear();
  if (page.accountIndex < 0 || static_cast<std::size_t>(page.accountIndex) >= a.mailAccountList.Count()) {
    page.receivedMailCount = 0;
    Status(page, a.mailAccountList.Empty() ? J("メールアカウントが登録されていません。")
                                           : J("メールアカウントが選ばれていません。"));
    page.failure = page.statusLine1;
    return true;
  }
  const AccountFields account = ReadAccount(a.mailAccountList[page.accountIndex]);
  const std::string& server = account.server;
  const std::string& portText = account.port;
  page.Edit1 = account.user;
  page.Edit2 = account.password;

  if (offline || Cancelled(page)) {
    page.receivedMailCount = platform::FileExists(ReceivedMailPath()) ? 1 : 0;
    return true;
  }
  const int port = PortBoxNumber(portText);
  if (!IsPortNumber(port) || server.empty()) {
    page.receivedMailCount = 0;
    Status(page, server + J("のポート番号かサーバー名が正しくありません。"));
    page.failure = page.statusLine1;
    return true;
  }

  Status(page, server + J("へ接続します。"));
  platform::Pop3Session pop;
  pop.SetServer(server, port);
  pop.SetCredentials(page.Edit1, page.Edit2);
  pop.SetTlsPort(page.tlsPort);
  pop.SetCaFile(page.caFile);
  pop.SetResolve(page.resolve);
  platform::Pop3Limits limits;
  limits.connectTimeoutMs = limits.responseTimeoutMs = limits.stallMs = page.timeoutMs;
  pop.SetLimits(limits);
  // Cancel (or closing the dialog) ends the wait for the server at once.
  pop.SetCancelFlag(page.cancelFlag ? page.cancelFlag : &patrolCancelled);
  using platform::Pop3Failure;

  const platform::Pop3Reply list = pop.List();
  if (!list.ok) {
    page.receivedMailCount = 0;
    if (list.failure == Pop3Failure::Cancelled) {
      Status(page, J("メール受信を終了しました。"));
      Status(page, server + J("への接続を切断しました。"));
    } else {
      ShowFailure(page, server, list);
    }
    return true;
  }
  Status(page, J("接続しました。"));
  TakeIdsOf(MailboxOf(account), account.name);
  page.receivedMailList.Clear();
  page.receivedMailIds.clear();
  a.receivedIdList.Clear();
  // A number that a broken listing gives twice is one message.
  std::vector<platform::Pop3Listing> numbers = platform::ParsePop3Listing(list.data);
  {
    std::unordered_set<int> seen;
    std::erase_if(numbers, [&seen](const platform::Pop3Listing& l) { return !seen.insert(l.number).second; });
  }
  const int n = static_cast<int>(numbers.size());
  page.receivedMailCount = n;
  if (n == 0) {
    Status(page, J("メールはありません。"));
    pop.Close();
    return true;
  }

  platform::Pop3Reply failure;
  std::vector<std::string> ids(numbers.size());
  {
    const platform::Pop3Reply uidl = pop.Uidl();
    if (uidl.ok) {
      const std::unordered_map<int, std::string> byNumber = IdsByNumber(uidl.data);
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        const auto found = byNumber.find(numbers[k].number);
        if (found != byNumber.end()) ids[k] = found->second;
      }
    } else if (uidl.failure != Pop3Failure::Refused && uidl.failure != Pop3Failure::Cancelled) {
      failure = uidl;  // no UIDL support (-ERR) only leaves the IDs empty
    }
  }
  // After a -ERR answer the next command logs in anew, and the new session
  // numbers the messages anew: one deleted meanwhile moves those after it.
  // The messages from the given one on are found again by their IDs (number
  // 0: gone from the server); without IDs their numbers stay as they were.
  bool relist = false;
  const auto renumber = [&](int from) -> platform::Pop3Reply {
    relist = false;
    const auto first = ids.begin() + from;
    if (std::all_of(first, ids.end(), [](const std::string& id) { return id.empty(); }))
      return platform::Pop3Reply{true, Pop3Failure::None, {}, {}};
    platform::Pop3Reply again = pop.Uidl();
    if (!again.ok) return again;
    const std::unordered_map<int, std::string> byNumber = IdsByNumber(again.data);
    std::unordered_map<std::string, int> byId;
    for (const auto& [number, id] : byNumber) {
      if (id.empty()) continue;
      auto [at, added] = byId.emplace(id, number);
      if (!added) at->second = std::min(at->second, number);
    }
    for (std::size_t k = static_cast<std::size_t>(from); k < ids.size(); ++k) {
      if (ids[k].empty()) continue;
      const auto same = byNumber.find(numbers[k].number);
      if (same != byNumber.end() && same->second == ids[k]) continue;
      const auto moved = byId.find(ids[k]);
      numbers[k].number = moved == byId.end() ? 0 : moved->second;
    }
    return again;
  };
  // A server that refuses TOP for a message it still has gives no subjects.
  bool noTop = false;
  // The reply that ends the loop; a cancel ends it without a failure.
  const auto stopAt = [&failure](const platform::Pop3Reply& reply) {
    if (reply.failure != Pop3Failure::Cancelled) failure = reply;
  };

  const bool compare = page.unreadOnly && !a.messageIdList.Empty();
  // The IDs of the previous reception as they compare, looked up per message.
  std::unordered_set<std::string> known;
  if (compare)
    for (const std::string& entry : a.messageIdList) known.insert(CutId(entry));
  for (int i = 1; i <= n && failure.failure == Pop3Failure::None; ++i) {
    if (Cancelled(page)) break;
    std::string id = CutId(ids[i - 1]);
    const auto alreadyRead = [&] {
      if (!compare || id.empty() || known.count(id) == 0) return false;
      SetLine(page, 2, Counter(i, n) + J("既読"));
      a.receivedIdList.Add(id);
      return true;
    };
    // A mail the server gives no ID is known by its Message-ID, taken from
    // its header lines once they have come.
    const bool byHeader = id.empty();
    if (alreadyRead()) continue;
    if (relist) {
      const platform::Pop3Reply again = renumber(i - 1);
      if (!again.ok) {
        stopAt(again);
        break;
      }
      if (numbers[i - 1].number == 0) continue;  // deleted from the server meanwhile
    }
    std::string subject;
    if (!noTop) {
      const platform::Pop3Reply top = pop.Top(numbers[i - 1].number);
      if (top.ok) {
        platform::StringList header;
        header.SetText(top.data);
        subject = ConvertToShiftJis(MailSubject(header), "mime");
        if (byHeader) {
          id = MessageIdOf(header);
          if (alreadyRead()) continue;
        }
      } else if (top.failure == Pop3Failure::Refused) {
        // The message is gone, or the server has no TOP: the new session tells.
        const platform::Pop3Reply again = renumber(i - 1);
        if (!again.ok) {
          stopAt(again);
          break;
        }
        if (numbers[i - 1].number == 0) continue;
        noTop = true;
      } else {
        stopAt(top);
        break;
      }
    }
    const int number = numbers[i - 1].number;
    SetLine(page, 1, J("メール受信中・・・"));
    SetLine(page, 2, Counter(i, n) + subject);
    ShowStatus(page.statusLine1 + " " + page.statusLine2);
    const platform::Pop3Reply mail = pop.Retr(number);
    if (!mail.ok) {
      if (mail.failure == Pop3Failure::Refused) {
        relist = true;
        continue;  // this mail next time
      }
      stopAt(mail);
      break;
    }
    platform::StringList lines;
    lines.SetText(mail.data);
    if (byHeader && id.empty()) {
      id = MessageIdOf(lines);
      if (alreadyRead()) continue;
    }
    AppendReceivedMail(page.receivedMailList, std::move(lines));
    page.receivedMailIds.push_back(id);
    if (!id.empty()) a.receivedIdList.Add(id);
  }

  const bool failed = failure.failure != Pop3Failure::None;
  if (failed) {
    ShowFailure(page, server, failure);
  } else {
    Status(page, J("メール受信を終了しました。"));
  }
  pop.Close();
  if (!failed) Status(page, server + J("への接続を切断しました。"));
  if (page.hideDialog) page.hideDialog();

  const bool saved = page.receivedMailList.SaveToFile(ReceivedMailPath());
  // The file holds the mails now; their lines go back to the heap, where the
  // import that reads the file takes them up again.
  page.receivedMailList = platform::StringList();
  if (!saved) {
    // Nothing stored: the IDs stay as they were, so every mail comes again.
    page.receivedMailCount = 0;
    a.receivedIdList = a.messageIdList;
    const std::string text = J("ReceivedMail.txt を保存できませんでした。");
    SetLine(page, 2, text);
    ShowStatus(text);
    WriteErrLog(server, J("メール受信"), text);
    page.failure = text;
    return true;
  }
  if (Cancelled(page) || failed) {
    std::unordered_set<std::string> listed(a.receivedIdList.begin(), a.receivedIdList.end());
    for (const std::string& entry : a.messageIdList)
      if (listed.insert(entry).second) a.receivedIdList.Add(entry);
  }
  a.messageIdList = a.receivedIdList;
  return true;
}

namespace {
// The mails of these IDs are no longer taken as received.
void WithdrawIds(const std::unordered_set<std::string>& withdrawn) {
  if (withdrawn.empty()) return;
  AppState& a = App();
  for (platform::StringList* ids : {&a.receivedIdList, &a.messageIdList})
    std::erase_if(ids->Lines(), [&withdrawn](const std::string& id) { return withdrawn.count(id) > 0; });
}
}  // namespace

bool ImportReceivedMail() {
  Pop3MailPage& page = PatrolMailPage();
  if (page.receivedMailCount == 0 || !platform::FileExists(ReceivedMailPath())) return true;
  AppState& a = App();
  mailStartMarker.clear();
  mailEndMarker = ".";
  a.MailInstallDate = a.pop3InstallDate;
  page.combinedDateBefore = a.pop3InstallDate;
  page.combinedMailIds.clear();
  std::vector<std::size_t> notMade;
  if (ImportMailFiles(20)) {
    a.pop3InstallDate = a.MailInstallDate;
    a.Mailer = J("メール受信");
    notMade = MailsNotMade();
    for (const std::size_t k : MailsCombined())
      if (k < page.receivedMailIds.size() && !page.receivedMailIds[k].empty())
        page.combinedMailIds.push_back(page.receivedMailIds[k]);
  } else {
    for (std::size_t k = 0; k < page.receivedMailIds.size(); ++k) notMade.push_back(k);
  }
  std::unordered_set<std::string> withdrawn;
  for (const std::size_t k : notMade)
    if (k < page.receivedMailIds.size() && !page.receivedMailIds[k].empty()) withdrawn.insert(page.receivedMailIds[k]);
  WithdrawIds(withdrawn);
  return true;
}

void InstallCombinedReceivedMail() {
  Pop3MailPage& page = PatrolMailPage();
  AppState& a = App();
  const bool gathered = !a.combinedMailList.Empty();
  const int failedBefore = FailedInstallCount();
  if (MailParserHooks().Install) MailParserHooks().Install(6);
  else InstallDocument(6);
  if (gathered && FailedInstallCount() != failedBefore) {
    WithdrawIds(std::unordered_set<std::string>(page.combinedMailIds.begin(), page.combinedMailIds.end()));
    a.pop3InstallDate = page.combinedDateBefore;
  }
  page.combinedMailIds.clear();
}
