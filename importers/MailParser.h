// The mail parser: splits the lines of a mailbox into mails by the mail
// markers, keeps the mails not older than the since-date, turns each into a
// document text (chosen header lines, MIME decoded, converted to Shift_JIS,
// HTML turned into text, multipart mails reduced to their text parts) and
// hands it to the install pipeline as an Internet mail.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

// The line texts that start and end a mail. Every import command sets both
// right before it reads a mailbox or log; they are never saved.
extern std::string mailStartMarker;
extern std::string mailEndMarker;

// Mailer kinds: what a mailbox file is and how it is read.
enum MailerKinds {
  kMailPlain = 0,          // plain mailbox or single mail file
  kMailDatula = 1,         // Datula mailbox with its index file
  kMailNotes = 2,          // Notes text export
  kMailOutlookDbx = 3,     // Outlook Express 5 .dbx folder
  kMailMyMailer = 10,      // the user-defined mailer
  kMailReceived = 20,      // received POP3 mail ("01/ReceivedMail.txt")
  kMailSearchDbx = 30,     // .dbx read by the automatic search
};

// The line that the .dbx reader puts before each message it loads: a .dbx
// message is one mail, whatever lines it holds.
const std::string& DbxMessageSeparator();

// The calls the parser makes outside itself; tests replace them.
struct MailParserCalls {
  std::function<int(int installMode)> Install;  // empty: InstallDocument
  std::function<void(double seconds)> Wait;     // empty: WaitProcessingEvents
};
MailParserCalls& MailParserHooks();

// Splits lines into mails and installs the new ones (mode 3), or for kind 30
// writes them into "FindUrl.txt" in the work folder. Returns the number of
// mails installed or queued (0 for kind 30). At most 2000 mails are handed
// over per call; MailInstallDate is raised to the newest date taken.
int ParseMailFile(int mailerKind, platform::StringList& lines);
// The mails (numbered from 0 in the order of the lines) of the last
// ParseMailFile whose document was not made: their build failed, or they
// came after the bound of the call. Mails the date switches leave out are
// not among them.
const std::vector<std::size_t>& MailsNotMade();
// The mails of the last ParseMailFile (numbered as above) that went into the
// combined received-mail document instead of a document of their own.
const std::vector<std::size_t>& MailsCombined();

// What tells one mail from another of the same date when a file is read
// again: its Message-ID, else its Date, From and Subject lines, as a short
// hexadecimal key. header holds the mail's header lines (unfolded or not).
std::string MailKeyOf(const std::vector<std::string_view>& header);
// The same short key of a whole text (a terminal log's mail as it stands).
std::string MailKeyOfText(std::string_view text);

// A date to the second, as the since-date is stored: "yyyy/mm/dd hh:nn:ss".
std::string FormatStamp(TDateTime date);
// Whether two dates fall in one second, the since-date's own precision.
bool SameStoredSecond(TDateTime x, TDateTime y);
// Whether the mail of this key was made at the since-date already
// (App().mailKeysAtSince).
bool MadeAtSince(const std::string& key);

// The mails an import command made at its since-date, which the settings file
// keeps ("mailerMailTaken=" lines, under the command's name owner): from
// construction they are App().mailKeysAtSince for the since-date date, and
// once the scope ends no other import asks about them.
class MailsTakenAtSince {
 public:
  MailsTakenAtSince(std::string owner, const std::string& date);
  ~MailsTakenAtSince();
  MailsTakenAtSince(const MailsTakenAtSince&) = delete;
  MailsTakenAtSince& operator=(const MailsTakenAtSince&) = delete;
  // Keeps App().mailKeysAtSince as the mails made at App().MailInstallDate,
  // in place of those the command kept before.
  void Keep() const;

 private:
  std::string owner_;
};

// True when line starts with text (letters keep their case; an empty text
// never matches).
bool LineStartsWith(std::string_view line, std::string_view text);
// True when line ends a mail for the end marker: it starts with the marker,
// and a one-character marker stands alone on the line.
bool IsMailEndLine(std::string_view line, std::string_view marker);

// Appends one received message to the lines of "ReceivedMail.txt": its lines
// (a line that begins with "." gets one more "."), an empty line and ".".
void AppendReceivedMail(platform::StringList& file, platform::StringList message);
