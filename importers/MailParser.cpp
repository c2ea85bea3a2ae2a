#include "importers/MailParser.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/AppState.h"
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
#include "platform/Sjis.h"

std::string mailStartMarker;
std::string mailEndMarker;

namespace {

// Mails handed over per call; the rest waits for the next import.
constexpr int kMaxMailsPerCall = 2000;

struct MailRange {
  std::size_t begin, end;  // [begin, end) in the input lines
};

bool StartsWithNoCase(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char a = line[i], b = key[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

std::vector<MailRange> SplitBySeparator(const std::vector<std::string>& lines) {
  std::vector<MailRange> mails;
  const std::string& sep = DbxMessageSeparator();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != sep) continue;
    if (!mails.empty()) mails.back().end = i;
    mails.push_back({i + 1, lines.size()});
  }
  return mails;
}

std::vector<MailRange> Split(int kind, const std::vector<std::string>& lines) {
  std::vector<MailRange> mails;
  const bool dbx = kind == kMailOutlookDbx || kind == kMailSearchDbx;
  if (dbx && std::find(lines.begin(), lines.end(), DbxMessageSeparator()) != lines.end()) {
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

std::size_t FirstEmpty(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].empty()) return i;
  return lines.size();
}

void Wait(double seconds) {
  if (MailParserHooks().Wait) MailParserHooks().Wait(seconds);
  else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int Install(int mode) {
  if (MailParserHooks().Install) return MailParserHooks().Install(mode);
  return InstallDocument(mode);
}

// Turns the mail in editStrList into its document text (steps 5 to 11 of a
// mail); returns the header values it read.
struct HeaderValues {
  std::string date, from, subject;
};

HeaderValues MakeMailText(const std::string& mailOption, int lineStrLength) {
  AppState& a = App();
  std::vector<std::string>& lines = a.editStrList.Lines();
  UnfoldHeaderLines(a.editStrList);
  HeaderValues h;
  const std::size_t headerEnd = FirstEmpty(lines);
  for (std::size_t i = 0; i < headerEnd; ++i) {
    const std::string& line = lines[i];
    if (LineStartsWith(line, "Date:") || LineStartsWith(line, "PostedDate:")) h.date = line;
    else if (LineStartsWith(line, "From:")) h.from = ConvertToShiftJis(line, "mime");
    else if (LineStartsWith(line, "Subject:")) h.subject = ConvertToShiftJis(line, "mime");
  }
  const bool rebuilt = ExtractMultipartText();
  std::string charset;
  if (!rebuilt) {
    std::string encoding;
    for (std::size_t i = 0; i < headerEnd; ++i) {
      const std::string& line = lines[i];
      if (StartsWithNoCase(line, "Content-Type:")) charset = DetectCharsetName(platform::SjisToLowerAscii(line));
      else if (StartsWithNoCase(line, "Content-Transfer-Encoding:")) encoding = line.substr(26);
    }
    std::string head, body;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string& target = i <= headerEnd ? head : body;
      target += lines[i];
      target += "\r\n";
    }
    // A single-part body is decoded from its transfer encoding before it is converted.
    a.editStrList.SetText(ConvertToShiftJis(head + DecodeTransferEncoding(body, encoding), charset));
    // The header block goes; the empty line that ended it stays first.
    const std::size_t end = std::min(FirstEmpty(lines), lines.size());
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end));
  }
  const std::size_t probe = std::min<std::size_t>(20, lines.size());
  for (std::size_t i = 0; i < probe; ++i) {
    const std::string& line = lines[i];
    if (line.find("<HTML") != std::string::npos || line.find("<html") != std::string::npos ||
        line.find("<BODY") != std::string::npos || line.find("<body") != std::string::npos) {
      a.editStrList.SetText(HtmlToPlainText(a.editStrList.Text(), 2, lineStrLength, charset));
      break;
    }
  }
  if (Item(mailOption, 3) == "1") a.editStrList.Insert(0, h.subject);
  if (Item(mailOption, 2) == "1") a.editStrList.Insert(0, h.from);
  if (Item(mailOption, 1) == "1") a.editStrList.Insert(0, h.date);
  return h;
}

}  // namespace

const std::string& DbxMessageSeparator() {
  static const std::string separator("\0\x01" "dbx message\x01\0", 15);
  return separator;
}

MailParserCalls& MailParserHooks() {
  static MailParserCalls calls;
  return calls;
}

bool LineStartsWith(std::string_view line, std::string_view text) {
  return !text.empty() && line.size() >= text.size() && line.compare(0, text.size(), text) == 0;
}

bool IsMailEndLine(std::string_view line, std::string_view marker) {
  if (!LineStartsWith(line, marker)) return false;
  return marker.size() != 1 || line.size() == 1;
}

void AppendReceivedMail(platform::StringList& file, const platform::StringList& message) {
  for (const std::string& line : message) file.Add(!line.empty() && line[0] == '.' ? "." + line : line);
  file.Add("");
  file.Add(".");
}

int ParseMailFile(int mailerKind, platform::StringList& input) {
  AppState& a = App();
  const std::string option = a.MailOption;
  const bool sinceDate = Item(option, 4) == "1";
  const bool lastHours = !sinceDate && Item(option, 5) == "1";
  const std::string hoursItem = Item(option, 7);
  const int hours = IsNumberString(hoursItem) && hoursItem.size() < 9 ? std::stoi(hoursItem) : 24;
  const bool gap = Item(option, 11) != "1";
  const bool keepLog = Item(option, 12) == "1";
  const int lineStrLength = a.lineStrLength;

  TDateTime since = StoredDateToDateTime(a.MailInstallDate);
  const TDateTime start = platform::Now();
  const TDateTime oldest = start - hours / 24.0;
  TDateTime mailDate = 0, lastEnd = start;
  int count = 0, handedOver = 0;
  platform::StringList collected;

  std::vector<std::string>& lines = input.Lines();
  const std::vector<MailRange> mails = Split(mailerKind, lines);
  const std::string dateKey = mailerKind == kMailNotes ? "PostedDate:" : "Date:";
  for (std::size_t k = 0; k < mails.size() && handedOver < kMaxMailsPerCall; ++k) {
    const MailRange& m = mails[k];
    for (std::size_t i = m.begin; i < m.end && !lines[i].empty(); ++i) {
      if (!LineStartsWith(lines[i], dateKey)) continue;
      mailDate = mailerKind == kMailNotes ? ParseNotesPostedDate(lines[i]) : ParseRfc822Date(lines[i]);
    }
    if (sinceDate && mailDate < since) continue;
    if (lastHours && mailDate < oldest) continue;
    since = std::max(since, mailDate);
    a.MailInstallDate = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", since);

    a.editStrList.Lines().assign(lines.begin() + static_cast<std::ptrdiff_t>(m.begin),
                                 lines.begin() + static_cast<std::ptrdiff_t>(m.end));
    if (mailerKind == kMailReceived)
      for (std::string& line : a.editStrList)
        if (!line.empty() && line[0] == '.') line.erase(0, 1);
    const HeaderValues h = MakeMailText(option, lineStrLength);

    RunSettings& run = Run();
    run.nextDocTitle.clear();
    if (Item(option, 8) == "1") {
      const std::string subject = CutOnCharBoundary(SubStr(h.subject, 9, static_cast<int>(h.subject.size())), 150);
      run.nextDocTitle = CutOnCharBoundary(deleteFileNameString(subject), 130);
    }
    if (gap) {
      const double remaining = 2.0 - (platform::Now() - lastEnd) * 86400.0;
      if (remaining > 0) Wait(remaining);
    }
    ++handedOver;
    if (mailerKind == kMailSearchDbx) {
      for (const std::string& line : a.editStrList) collected.Add(line);
      continue;
    }
    const std::string text = a.editStrList.Text();
    SetEditorText(text);
    if (FileHooks().SelectFontForText) FileHooks().SelectFontForText(text);
    if (keepLog) ParseNiftyMailHeader(static_cast<int>(k + 1), h.date, h.from, h.subject);
    count += Install(3);
    SetBusyCursor(true);
    lastEnd = platform::Now();
  }
  if (!collected.Empty()) collected.SaveToFile(platform::JoinPath(workDir, "FindUrl.txt"));
  return count;
}
