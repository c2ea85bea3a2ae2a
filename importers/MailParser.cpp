#include "importers/MailParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "boards/InstallDateRun.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/RunSettings.h"
#include "html/HtmlToText.h"
#include "importers/MailHeaders.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "platform/Hash.h"
#include "platform/Sjis.h"

std::string mailStartMarker;
std::string mailEndMarker;

namespace {

// Mails handed over per call; the rest waits for the next import. The
// automatic search makes no documents and has no next time: it reads them all.
constexpr int kMaxMailsPerCall = 2000;

struct MailRange {
  std::size_t begin, end;  // [begin, end) in the input lines
};

std::vector<MailRange> SplitBySeparator(const std::vector<std::string_view>& lines) {
  std::vector<MailRange> mails;
  const std::string& sep = DbxMessageSeparator();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != sep) continue;
    if (!mails.empty()) mails.back().end = i;
    mails.push_back({i + 1, lines.size()});
  }
  return mails;
}

std::vector<MailRange> Split(int kind, const std::vector<std::string_view>& lines) {
  std::vector<MailRange> mails;
  const bool dbx = kind == kMailOutlookDbx || kind == kMailSearchDbx;
  if (dbx && std::find(lines.begin(), lines.end(), std::string_view(DbxMessageSeparator())) != lines.end()) {
    mails = SplitBySeparator(lines);
  } else if (!mailStartMarker.empty()) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!LineStartsWith(lines[i], mailStartMarker)) continue;
      if (!mails.empty()) mails.back().end = i;
      mails.push_back({i, lines.size()});
    }
  } else if (!mailEndMarker.empty()) {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!IsMailEndLine(lines[i], mailEndMarker)) continue;
      // A Notes end line counts only after an empty line.
      if (kind == kMailNotes && mailEndMarker.size() == 1 && (i == 0 || !lines[i - 1].empty())) continue;
      mails.push_back({begin, i});
      begin = i + 1;
    }
  } else {
    mails.push_back({0, lines.size()});
  }
  if (!mails.empty() && mails.back().end - mails.back().begin == 1) mails.pop_back();
  return mails;
}

std::string Item(const std::string& option, int n) { return FindAnsiStrItem(option, '\t', n); }


void Wait(double seconds) {
  if (MailParserHooks().Wait) MailParserHooks().Wait(seconds);
  else WaitProcessingEvents(seconds);
}

int Install(int mode) {
  if (MailParserHooks().Install) return MailParserHooks().Install(mode);
  return InstallDocument(mode);
}

// The text with every line ended by CR LF (lone CR and lone LF included).
std::string CrLfLines(std::string text) { return platform::StringList::WithCrLfLines(std::move(text)); }

bool HasHtmlTag(std::string_view text) {
  // The first 20 lines of the text.
  std::size_t end = 0;
  for (int n = 0; n < 20 && end < text.size(); ++n) {
    const std::size_t lf = text.find('\n', end);
    end = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  const std::string_view head = text.substr(0, end);
  for (const char* tag : {"<HTML", "<html", "<BODY", "<body"})
    if (head.find(tag) != std::string_view::npos) return true;
  return false;
}

// The media type of a Content-Type line in lower case ("text/html"); "" when
// the line is empty.
std::string MediaType(std::string_view contentTypeLine) {
  std::string_view v = contentTypeLine.substr(std::min<std::size_t>(contentTypeLine.size(), 13));
  const std::size_t b = v.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  v.remove_prefix(b);
  return platform::SjisToLowerAscii(v.substr(0, v.find_first_of("; \t(")));
}

// A media type of a file rather than of text or of a mail.
bool IsFileType(std::string_view type) {
  for (std::string_view top : {"application/", "image/", "audio/", "video/", "font/", "model/"})
    if (type.starts_with(top)) return true;
  return false;
}

struct MailText {
  std::string date, from, subject;  // header values (From and Subject MIME-decoded)
  std::string text;                 // the document text, lines ended by CR LF
};

// Turns lines [begin, end) of a mailbox into a document text: header values,
// text parts or the body converted to Shift_JIS, HTML turned into text, and
// the chosen header lines on top.
MailText MakeMailText(const MailLineViews& src, std::size_t begin, std::size_t end, const std::string& mailOption,
                      int lineStrLength) {
  auto line = [&](std::size_t i) { return src.lines[i]; };
  std::size_t h = begin;
  while (h < end && !line(h).empty()) ++h;
  // The header, continuation lines joined onto the line before them.
  std::vector<std::string> header;
  for (std::size_t i = begin; i < h; ++i) {
    const std::string_view l = line(i);
    if (!header.empty() && (l[0] == ' ' || l[0] == '\t')) header.back() += l;
    else header.emplace_back(l);
  }
  MailText m;
  std::string contentType, encoding;
  for (const std::string& l : header) {
    if (LineStartsWith(l, "Date:") || LineStartsWith(l, "PostedDate:")) m.date = l;
    else if (LineStartsWith(l, "From:")) m.from = ConvertToShiftJis(l, "mime");
    else if (LineStartsWith(l, "Subject:")) m.subject = ConvertToShiftJis(l, "mime");
    if (HeaderStartsWith(l, "Content-Type:")) contentType = l;
    else if (HeaderStartsWith(l, "Content-Transfer-Encoding:")) encoding = l.substr(26);
  }
  const MailCharset bodyCharset = ReadMailCharset(contentType);
  std::string charset = bodyCharset.name;
  bool rebuilt = false;
  std::string text;
  // The rebuilt text of a multipart mail stays where the edit list holds it.
  const std::string* held = nullptr;
  if (!MultipartBoundary(header).empty()) {
    // The mail as the edit list holds it while its parts are read, and after.
    MailLineViews mail;
    mail.text = src.text;
    mail.lines.reserve(header.size() + (end - h));
    mail.lines.insert(mail.lines.end(), header.begin(), header.end());
    mail.lines.insert(mail.lines.end(), src.lines.begin() + static_cast<std::ptrdiff_t>(h),
                      src.lines.begin() + static_cast<std::ptrdiff_t>(end));
    std::optional<std::string> parts = MultipartText(mail);
    platform::StringList& edit = App().editStrList;
    rebuilt = parts.has_value();
    if (rebuilt) {
      // The parts come as CR LF lines, as the list holds its text.
      edit.AdoptCrLfText(std::move(*parts));
      held = edit.HeldText();
      charset.clear();
    } else {
      edit = platform::StringList(std::vector<std::string>(mail.lines.begin(), mail.lines.end()));
    }
  }
  // Where the text begins: the bytes before it are the converted header block.
  std::size_t textBegin = 0;
  if (!rebuilt) {
    std::string head, buffer;
    for (const std::string& l : header) head.append(l).append("\r\n");
    if (h < end) head += "\r\n";
    const std::string_view body = src.Joined(h + 1, end, buffer);
    // A single-part body is decoded from its transfer encoding before it is
    // converted; a charset that iconv reads is applied to the body alone.
    // A body without a transfer encoding goes to the converter uncopied.
    // A mail that is a file alone (a picture, a PDF) has no text, as such a
    // part of a multipart mail adds none.
    const bool encoded = DecodesTransferEncoding(encoding);
    const bool file = IsFileType(MediaType(contentType));
    std::string decoded = encoded && !file ? DecodeTransferEncoding(body, encoding) : std::string();
    const std::string_view content = file ? std::string_view() : encoded ? std::string_view(decoded) : body;
    if (bodyCharset.iconvName.empty()) {
      head.reserve(head.size() + content.size());
      head.append(content);
      std::string().swap(decoded);
      text = CrLfLines(bodyCharset.Convert(head));
    } else {
      text = CrLfLines(head.append(bodyCharset.Convert(content)));
    }
    // The header block goes; the empty line that ended it stays first.
    const std::size_t cut = text.compare(0, 2, "\r\n") == 0 ? 0 : text.find("\r\n\r\n");
    if (cut == std::string::npos) text.clear();
    else textBegin = cut == 0 ? 0 : cut + 2;
  }
  const auto current = [&] { return held ? std::string_view(*held) : std::string_view(text).substr(textBegin); };
  // A text is turned from HTML by the type the mail names: the parts of a
  // multipart mail already are, and a plain text that quotes a tag keeps its
  // lines. A mail that names no such type is looked at for the tags.
  const std::string type = MediaType(contentType);
  const bool html = rebuilt ? false : type == "text/html" ? true : type == "text/plain" ? false : HasHtmlTag(current());
  if (html) {
    text = CrLfLines(HtmlToPlainText(current(), 2, lineStrLength, charset));
    textBegin = 0;
    held = nullptr;
  }
  std::string top;
  if (Item(mailOption, 1) == "1") top.append(m.date).append("\r\n");
  if (Item(mailOption, 2) == "1") top.append(m.from).append("\r\n");
  if (Item(mailOption, 3) == "1") top.append(m.subject).append("\r\n");
  const std::string_view body = current();
  if (top.empty()) {
    if (held) {
      m.text = *held;
    } else {
      text.erase(0, textBegin);
      m.text = std::move(text);
    }
  } else {
    // The header lines stand apart from the text by an empty line, as in a
    // single-part plain mail (where it stays from the header block): the
    // parts of a multipart mail and a page turned into text begin without
    // it, and joining broken lines would glue their first line onto the subject.
    if (!body.empty() && body.compare(0, 2, "\r\n") != 0) top += "\r\n";
    top.reserve(top.size() + body.size());
    m.text = std::move(top.append(body));
  }
  return m;
}

}  // namespace

std::string MailKeyOf(const std::vector<std::string_view>& header) {
  // The Message-ID (folded onto the next line or not), else the lines that
  // every mailer writes once and never changes.
  std::string id, fallback;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view l = header[i];
    if (HeaderStartsWith(l, "Message-ID:")) {
      id.assign(l.substr(11));
      for (std::size_t j = i + 1; j < header.size() && !header[j].empty(); ++j) {
        if (header[j][0] != ' ' && header[j][0] != '\t') break;
        id.append(header[j]);
      }
    } else if (LineStartsWith(l, "Date:") || LineStartsWith(l, "PostedDate:") || LineStartsWith(l, "From:") ||
               LineStartsWith(l, "Subject:")) {
      fallback.append(l).append("\n");
    }
  }
  const std::size_t b = id.find_first_not_of(" \t");
  const std::size_t e = id.find_last_not_of(" \t");
  return MailKeyOfText(b == std::string::npos ? std::string_view(fallback)
                                              : std::string_view(id).substr(b, e - b + 1));
}

std::string MailKeyOfText(std::string_view text) {
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(platform::Fnv1a64(text)));
  return out;
}

std::string FormatStamp(TDateTime date) { return platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", date); }

bool SameStoredSecond(TDateTime x, TDateTime y) { return FormatStamp(x) == FormatStamp(y); }

bool MadeAtSince(const std::string& key) {
  const std::vector<std::string>& taken = App().mailKeysAtSince;
  return std::find(taken.begin(), taken.end(), key) != taken.end();
}

MailsTakenAtSince::MailsTakenAtSince(std::string owner, const std::string& date) : owner_(std::move(owner)) {
  AppState& a = App();
  a.mailKeysAtSince.clear();
  for (const std::string& entry : a.mailerTakenList)
    if (Item(entry, 1) == owner_ && Item(entry, 2) == date) a.mailKeysAtSince.push_back(Item(entry, 3));
}

MailsTakenAtSince::~MailsTakenAtSince() { App().mailKeysAtSince.clear(); }

void MailsTakenAtSince::Keep() const {
  AppState& a = App();
  std::vector<std::string> taken;
  for (const std::string& entry : a.mailerTakenList)
    if (Item(entry, 1) != owner_) taken.push_back(entry);
  for (const std::string& key : a.mailKeysAtSince) taken.push_back(owner_ + "\t" + a.MailInstallDate + "\t" + key);
  a.mailerTakenList = platform::StringList(std::move(taken));
}

const std::string& DbxMessageSeparator() {
  static const std::string separator("\0\x01" "dbx message\x01\0", 15);
  return separator;
}

MailParserCalls& MailParserHooks() {
  static MailParserCalls calls;
  return calls;
}

bool LineStartsWith(std::string_view line, std::string_view text) {
  // Most lines differ at their first byte.
  return !text.empty() && line.size() >= text.size() && line[0] == text[0] &&
         line.compare(0, text.size(), text) == 0;
}

bool IsMailEndLine(std::string_view line, std::string_view marker) {
  if (!LineStartsWith(line, marker)) return false;
  return marker.size() != 1 || line.size() == 1;
}

void AppendReceivedMail(platform::StringList& file, platform::StringList message) {
  for (std::string& line : message) {
    if (!line.empty() && line[0] == '.') line.insert(0, 1, '.');
    file.Add(std::move(line));
  }
  file.Add("");
  file.Add(".");
}

namespace {
std::vector<std::size_t>& NotMade() {
  static std::vector<std::size_t> mails;
  return mails;
}

std::vector<std::size_t>& Combined() {
  static std::vector<std::size_t> mails;
  return mails;
}
}  // namespace

const std::vector<std::size_t>& MailsNotMade() { return NotMade(); }
const std::vector<std::size_t>& MailsCombined() { return Combined(); }

int ParseMailFile(int mailerKind, platform::StringList& input) {
  AppState& a = App();
  std::vector<std::size_t>& notMade = NotMade();
  notMade.clear();
  std::vector<std::size_t>& combined = Combined();
  combined.clear();
  const std::string option = a.MailOption;
  const bool sinceDate = Item(option, 4) == "1";
  const bool lastHours = !sinceDate && Item(option, 5) == "1";
  const std::string hoursItem = Item(option, 7);
  const int hours = hoursItem.size() < 9 ? NumberStringValue(hoursItem).value_or(24) : 24;
  const bool gap = Item(option, 11) != "1";
  const bool keepLog = Item(option, 12) == "1";
  const int lineStrLength = a.lineStrLength;

  TDateTime since = StoredDateToDateTime(a.MailInstallDate);
  TDateTime cap = InstallDateCap(a.MailInstallDate);  // the since-date rises no further
  const TDateTime start = platform::Now();
  const TDateTime oldest = start - hours / 24.0;
  TDateTime mailDate = 0, lastEnd = start;
  int count = 0, handedOver = 0;
  // When each document name was last given to a mail, for the mails made without the gap.
  std::unordered_map<std::string, TDateTime> namedAt;
  std::string collected;

  // The lines are read in place: in the list's text while it is held so, else in its lines.
  MailLineViews views;
  if (const std::string* held = input.HeldText()) {
    views.text = *held;
    // Room for lines of sixteen bytes and more: a large list is mapped memory,
    // of which only the part the lines fill is ever touched.
    views.lines.reserve(held->size() / 16 + 16);
    platform::ForEachCrLfLine(*held, [&views](std::string_view line) { views.lines.push_back(line); });
  } else {
    const std::vector<std::string>& list = input.Lines();
    views.lines.assign(list.begin(), list.end());
  }
  const std::vector<std::string_view>& lines = views.lines;
  // Received mail has its dot-stuffed lines read without the extra dot.
  MailLineViews unstuffed;
  if (mailerKind == kMailReceived) {
    unstuffed = views;
    for (std::string_view& l : unstuffed.lines)
      if (!l.empty() && l[0] == '.') l.remove_prefix(1);
  }
  const MailLineViews& mailLines = mailerKind == kMailReceived ? unstuffed : views;
  const std::vector<MailRange> mails = Split(mailerKind, lines);
  // The documents of the mails reach the disk together, once they are all made.
  platform::FlushBatch flushTogether;
  const std::string dateKey = mailerKind == kMailNotes ? "PostedDate:" : "Date:";
  std::size_t k = 0;
  const bool capped = mailerKind != kMailSearchDbx;
  for (; k < mails.size() && (!capped || handedOver < kMaxMailsPerCall); ++k) {
    const MailRange& m = mails[k];
    std::size_t headerEnd = m.begin;
    for (; headerEnd < m.end && !lines[headerEnd].empty(); ++headerEnd) {
      if (!LineStartsWith(lines[headerEnd], dateKey)) continue;
      mailDate = mailerKind == kMailNotes ? ParseNotesPostedDate(lines[headerEnd]) : ParseRfc822Date(lines[headerEnd]);
    }
    if (sinceDate && mailDate < since) continue;
    // A mail of the since-date itself that an earlier import of the file
    // already made is passed over; another mail of that second is new.
    std::string key;
    if (sinceDate && !a.mailKeysAtSince.empty() && SameStoredSecond(mailDate, since)) {
      key = MailKeyOf(std::vector<std::string_view>(lines.begin() + static_cast<std::ptrdiff_t>(m.begin),
                                                    lines.begin() + static_cast<std::ptrdiff_t>(headerEnd)));
      if (MadeAtSince(key)) continue;
    }
    if (lastHours && mailDate < oldest) continue;
    // A mail whose document is not made leaves the date as it was, and no later
    // mail of the import raises it past that mail's date; a date far ahead of
    // the clock does not become it (MayRaiseInstallDate).
    const TDateTime sinceBefore = since;
    const std::string dateBefore = a.MailInstallDate;
    if (mailDate > since && MayRaiseInstallDate(mailDate, platform::Now()))
      since = std::max(since, std::min(mailDate, cap));
    a.MailInstallDate = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", since);
    const std::vector<std::string> keysBefore = a.mailKeysAtSince;
    // The mails made at an earlier since-date are no longer asked about.
    if (!SameStoredSecond(since, sinceBefore)) a.mailKeysAtSince.clear();

    MailText h = MakeMailText(mailLines, m.begin, m.end, option, lineStrLength);
    RunSettings& run = Run();
    run.nextDocTitle.clear();
    if (Item(option, 8) == "1") {
      const std::string subject = CutOnCharBoundary(SubStr(h.subject, 9, static_cast<int>(h.subject.size())), 150);
      run.nextDocTitle = CutOnCharBoundary(deleteFileNameString(subject), 130);
    }
    if (gap) {
      const double remaining = PauseLeft(lastEnd, 2.0);
      if (remaining > 0) Wait(remaining);
    } else if (mailerKind != kMailSearchDbx && run.swAddDate) {
      // Without the gap, a mail of a name an earlier mail was given (one
      // subject, or no name from the subject) could be dated in the same
      // second: its document would take that one's file name and replace it.
      if (const auto named = namedAt.find(run.nextDocTitle); named != namedAt.end()) {
        const double remaining = PauseLeft(named->second, 1.0);
        if (remaining > 0) Wait(remaining + 0.01);
      }
    }
    ++handedOver;
    if (mailerKind == kMailSearchDbx) {
      // The search builds no document: a name from the subject would name
      // the next document built of other text.
      run.nextDocTitle.clear();
      collected += h.text;
      continue;
    }
    if (FileHooks().SelectFontForText) FileHooks().SelectFontForText(h.text);
    SetEditorText(std::move(h.text));
    if (keepLog) ParseNiftyMailHeader(static_cast<int>(k + 1), h.date, h.from, h.subject);
    std::string name = run.nextDocTitle;  // the install takes it
    const std::size_t combinedBefore = a.combinedMailList.Count();
    const int failedBefore = FailedInstallCount();
    count += Install(3);
    if (FailedInstallCount() != failedBefore) {
      notMade.push_back(k);
      since = sinceBefore;
      a.MailInstallDate = dateBefore;
      a.mailKeysAtSince = keysBefore;
      if (mailDate > 0 && mailDate >= sinceBefore) {
        cap = std::min(cap, mailDate);
        CapInstallDate(a.MailInstallDate, mailDate);
      }
    } else if (sinceDate && SameStoredSecond(mailDate, since)) {
      if (key.empty())
        key = MailKeyOf(std::vector<std::string_view>(lines.begin() + static_cast<std::ptrdiff_t>(m.begin),
                                                      lines.begin() + static_cast<std::ptrdiff_t>(headerEnd)));
      a.mailKeysAtSince.push_back(std::move(key));
    }
    SetBusyCursor(true);
    lastEnd = platform::Now();
    // A mail gathered into the combined document has no file of its own.
    if (a.combinedMailList.Count() == combinedBefore) namedAt[std::move(name)] = lastEnd;
    else combined.push_back(k);
  }
  for (; k < mails.size(); ++k) notMade.push_back(k);
  if (!collected.empty()) platform::WriteFileAtomic(platform::JoinPath(workDir, "FindUrl.txt"), collected);
  return count;
}
