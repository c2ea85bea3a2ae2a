// POP3 reception of the patrol: the mails of one account into
// workDir + "/01/ReceivedMail.txt", the unique IDs of the reception in
// messageIdList and receivedIdList, and the hand-over of that file to the mail
// importer.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/StringList.h"

// The mail page of the patrol dialog: its account choice, its controls and
// the lines and count of the last reception.
struct Pop3MailPage {
  int accountIndex = -1;   // ComboBox1's selected index in mailAccountList
  bool unreadOnly = false; // CheckBox8 "未読のみ受信(&G)"
  std::string Edit1;       // user ID of the account
  std::string Edit2;       // its password, decoded (the edit masks it)
  std::string statusLine1, statusLine2;
  platform::StringList receivedMailList;
  int receivedMailCount = 0;
  // The unique ID of each mail in "ReceivedMail.txt", in its order ("" when
  // the server gave none): a mail whose document is not made is not kept as
  // received.
  std::vector<std::string> receivedMailIds;
  // The IDs of the mails of the last import that wait in the combined
  // received-mail document, and the since-date from before that import.
  std::vector<std::string> combinedMailIds;
  std::string combinedDateBefore;
  // Why the last reception took nothing or stopped early, for the message of
  // a run by hand ("" when it went well).
  std::string failure;
  // The cancel flag, polled before each mail and while waiting for the
  // server (a wait it ends takes nothing from that command); null: the
  // patrol's patrolCancelled.
  const bool* cancelFlag = nullptr;
  // Called after a status line changed (line 1 or 2), for the dialog's labels.
  std::function<void(int line, const std::string& text)> onStatus;
  // Hides the patrol dialog once the reception has ended.
  std::function<void()> hideDialog;
  // A further CA file beside the system's roots, and the time-out of every
  // wait (connect, answer, stall).
  std::string caFile;
  long timeoutMs = 300000;
  int tlsPort = 995;  // the port that speaks POP3 over TLS
  // Host names taken to given addresses ("host:port:address"), none in use.
  std::vector<std::string> resolve;
};

// The mail page of the program's patrol dialog.
Pop3MailPage& PatrolMailPage();

// Receives the mails of the selected account that were not seen before (all
// mails when the unread-only box is off), saves them to "ReceivedMail.txt" and
// records their IDs. Offline, only receivedMailCount is set from the file left
// by an earlier reception. A failure (connection, login, time-out, a lost
// connection) keeps the mails received whole before it, keeps the old IDs,
// shows the reason in the status lines and leaves it in failure; a cancel
// keeps them the same way without a reason. Always true.
bool ReceivePop3Mail(bool offline);

// Hands "ReceivedMail.txt" to the mail importer (kind 20) when the last
// reception counted mails. The IDs of the mails whose document was not made
// (all of them when the file cannot be read) leave the received IDs, so that
// the next reception brings those mails again. Always true.
bool ImportReceivedMail();

// Builds the combined received-mail document ("複数ﾒｰﾙを１ﾌｧｲﾙ") of the run
// from the mails gathered into it. When it is not made (its text or .pdb
// cannot be written), the mails of the last import that went into it are not
// kept as received and the since-date goes back to where that import began,
// so that the next reception brings them again.
void InstallCombinedReceivedMail();

// The whole header field "Subject:" of a message's lines (continuation lines
// joined), "" when there is none.
std::string MailSubject(const platform::StringList& header);
