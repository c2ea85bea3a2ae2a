// The pieces of one mail that the mail parser reads: the text parts of a
// multipart mail, the body's transfer encoding, the dates of Internet mail
// headers and Notes exports, and the one-mail summary of the mail log.
// Text is CP932 (or the mail's own charset before conversion) in byte strings.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

// Reduces the mail in App().editStrList (its header unfolded) to the text of
// its text parts: plain parts (and parts that name no type, which MIME takes
// for plain text) as they stand, HTML parts turned into text, each
// decoded from base64 or quoted-printable and converted to Shift_JIS by its
// own charset; parts that are multipart themselves are reduced the same way
// (a few levels deep). The boundary is the quoted value of the first
// Content-Type line with "boundary=", or, unquoted, the text up to ";", a
// blank or the line end. A mail without a boundary, or without a line that
// opens one, is left as it is and false is returned; otherwise the list holds
// only the parts' text (empty when none of them was text) and true is returned.
bool ExtractMultipartText();

// The lines of a mail or mailbox as views. When text is not empty the lines
// stand in it, each followed by CR LF, so that a run of them is read from it
// without a copy; a view that stands elsewhere (or is cut short) is joined.
struct MailLineViews {
  std::vector<std::string_view> lines;
  std::string_view text;
  // Lines [begin, end), each followed by CR LF: a view into text where they
  // stand so there one after another, else their copy made in buffer.
  std::string_view Joined(std::size_t begin, std::size_t end, std::string& buffer) const;
};

// ExtractMultipartText on a mail's lines (its header unfolded): the text the
// list would hold afterwards (every line followed by CR LF), or nothing when
// the mail would be left as it is.
std::optional<std::string> MultipartText(const MailLineViews& mail);

// The boundary named by the first Content-Type line with "boundary=" among the
// header lines (up to an empty one); empty when there is none.
std::string MultipartBoundary(const std::vector<std::string>& headerLines);

// The body decoded by a Content-Transfer-Encoding value (the header line or
// its value): base64 and quoted-printable are decoded, anything else comes
// back as it is. Never fails; broken input is decoded as far as it goes.
std::string DecodeTransferEncoding(std::string_view body, std::string_view encoding);
// Whether DecodeTransferEncoding changes a body of this encoding at all.
bool DecodesTransferEncoding(std::string_view encoding);
std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text);

// How the text of a mail, or of one part of it, becomes Shift_JIS by the
// charset its header declares (the Content-Type line, or a part's header).
// The Japanese charsets take the converter's ways; any other charset that
// iconv knows is converted from that charset, a character that CP932 lacks
// becoming "?" (counted, and traced in debug mode). A name that iconv does not
// know, and "us-ascii" (which Japanese mailers also put on JIS text), are
// read like an undeclared text.
struct MailCharset {
  std::string name;       // DetectCharsetName's name, for the converter and HtmlToPlainText
  std::string iconvName;  // the declared charset when iconv reads it; "" otherwise
  std::string Convert(std::string_view text) const;
};
MailCharset ReadMailCharset(std::string_view header);

// The date of a whole "Date:" header line; 1900/01/01 00:00:00 when it cannot
// be read. The zone is ignored; a time that cannot be read gives midnight.
TDateTime ParseRfc822Date(std::string_view line);
// The date of a whole "PostedDate:" line of a Notes export ("yyyy/mm/dd" or
// "yy/mm/dd" from byte 14); fields that cannot be read keep 1900/01/01 00:00:00.
TDateTime ParseNotesPostedDate(std::string_view line);

// Adds the four-line summary of mail `number` to App().mailLogList: an empty
// line, number, "INET GATE", sender (35 bytes) and date; the subject; an
// empty line. The three lines are whole header lines.
void ParseNiftyMailHeader(int number, std::string_view dateLine, std::string_view fromLine,
                          std::string_view subjectLine);

// Joins each header continuation line (one that starts with a blank or a TAB)
// onto the line before it, from the first line up to the first empty line;
// the first line is never joined.
void UnfoldHeaderLines(platform::StringList& lines);

// True when line starts with the header name, letters compared without regard
// to case as mailers write header names.
bool HeaderStartsWith(std::string_view line, std::string_view name);

// The first n bytes of text, never ending inside a double-byte character.
std::string CutOnCharBoundary(std::string_view text, std::size_t n);
