/*
 * Converts the TAB-separated option strings of several settings into typed structs and back again.
 * Each Read pulls 1-based items through Items, filling in defaults for empty items, and the
 * matching Compose writes the same items in the same order through Composer. Some strings end
 * every item with a TAB, and others only separate their items. Numeric group choices pass through
 * ToInt and are clamped to a range, so a damaged string still gives a usable index.
 */
#include "titles/OptionStrings.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/Helpers.h"
#include "platform/Codec.h"

namespace {

// Item n of an option string (1-based; missing items read as empty).
struct Items {
  std::string_view s;
  // Items past the end of the string read as empty.
  std::string operator()(int n) const { return FindAnsiStrItem(s, '\t', n); }
  // Only the exact text "1" counts as set; an empty item or "0" reads as unset.
  bool Flag(int n) const { return (*this)(n) == "1"; }
  // text-if-set: only a non-empty item replaces the control's layout text.
  std::string TextIfSet(int n, const char* layout) const {
    std::string v = (*this)(n);
    // An empty item gives the layout text, so a stored empty value cannot be kept.
    return v.empty() ? std::string(layout) : v;
  }
};

// Joins items: with a TAB after every item, or only between items.
class Composer {
 public:
  // With finalTab set, the items "a" and "b" become "a\tb\t"; without it they become "a\tb".
  explicit Composer(bool finalTab) : finalTab_(finalTab) {}
  // A TAB or line break typed or pasted into a box would split the item and
  // shift every item after it: it is left out.
  Composer& Text(const std::string& item) {
    // Without a final TAB, the separator goes before every item except the first.
    if (!finalTab_ && !first_) out_ += '\t';
    for (char ch : item)
      if (ch != '\t' && ch != '\r' && ch != '\n') out_ += ch;
    if (finalTab_) out_ += '\t';
    first_ = false;
    return *this;
  }
  Composer& Flag(bool on) { return Text(on ? "1" : "0"); }
  // A flag with a folder: "1" only when set and the folder is not empty.
  Composer& FlagWithFolder(bool on, const std::string& folder) { return Flag(on && !folder.empty()); }
  Composer& Number(int v) { return Text(std::to_string(v)); }
  // Moves the result out, so a Composer is meant to be used only once.
  std::string Done() { return std::move(out_); }

 private:
  bool finalTab_;
  bool first_ = true;
  std::string out_;
};

bool ToInt(std::string_view text, long long& out) {
  if (!IsNumberString(text)) return false;
  // The '+' is stripped first because std::from_chars does not accept a leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec == std::errc::result_out_of_range) {
    // A number too large for long long becomes plus or minus 2^62, so the caller's clamp still
    // lands on the matching end of the range.
    out = text.front() == '-' ? -(1LL << 62) : (1LL << 62);
    return true;
  }
  // Any text left after the number makes the conversion fail.
  return ec == std::errc() && p == text.data() + text.size();
}

// Date filter from its two items: the second radio button wins when both are set.
DateFilter ReadFilter(const Items& it, int first, int second) {
  // The hour filter is checked first, so items "1" and "1" read as LastHours.
  if (it.Flag(second)) return DateFilter::LastHours;
  if (it.Flag(first)) return DateFilter::SinceLastInstall;
  return DateFilter::All;
}

// The default folders that Read uses when the Pocket PC folder items are empty.
const std::string& MyDocuments() { return J("\\My Documents"); }
const std::string& MyPictures() { return J("\\My Documents\\マイ ピクチャ"); }

}  // namespace

int UpDownPosition(std::string_view text, const NumberRule& rule) {
  long long v = 0;
  // For example, with lo 1, hi 10 and fallback 5, "abc" gives 5 and "20" gives 10.
  if (!ToInt(text, v)) v = rule.fallback;
  return static_cast<int>(std::clamp<long long>(v, rule.lo, rule.hi));
}

int GroupIndex(std::string_view text, int count) {
  long long v = 0;
  if (!ToInt(text, v)) return 0;
  // -1 stands for no selection; with count 2, "7" gives 1, "-3" gives -1, and non-numeric text
  // gives 0.
  return static_cast<int>(std::clamp<long long>(v, -1, count - 1));
}

// ---- fileCopyDir ----

FileCopyOptions FileCopyOptions::Read(std::string_view s) {
  Items it{s};
  FileCopyOptions o;
  o.copyPdb = it.Flag(1);
  o.copyTxt = it.Flag(2);
  o.pdbDir = it(3);
  o.txtDir = it(4);
  o.writeHtml = it.Flag(5);
  o.htmlDir = it(6);
  o.writeGifWrap = it.Flag(7);
  o.gifWrapDir = it(8);
  o.writeJpegWrap = it.Flag(9);
  o.jpegWrapDir = it(10);
  o.zipGifWrap = it.Flag(11);
  o.zipJpegWrap = it.Flag(12);
  o.pocketPcDir = it(13);
  // An empty item reads as the default folder, so Compose writes that folder back instead of an
  // empty item.
  if (o.pocketPcDir.empty()) o.pocketPcDir = MyDocuments();
  o.pocketPdb = it.Flag(14);
  o.pocketTxt = it.Flag(15);
  o.pocketHtml = it.Flag(16);
  o.ipodTransfer = it.Flag(17);
  o.ipodDir = it(18);
  o.writeJpgPages = it.Flag(19);
  o.jpgPagesDir = it(20);
  o.pocketPcJpgDir = it(21);
  if (o.pocketPcJpgDir.empty()) o.pocketPcJpgDir = MyPictures();
  o.pocketJpg = it.Flag(22);
  o.writePdf = it.Flag(23);
  o.pdfDir = it(24);
  o.pocketPdf = it.Flag(25);
  o.pdfTransfer = it.Flag(26);
  o.pdfTransferDir = it(27);
  return o;
}

std::string FileCopyOptions::Compose() const {
  Composer c(true);
  // FlagWithFolder writes "1" only when the folder is not empty, so a set flag with an empty
  // folder is stored as "0". The order here, flags 1 and 2 and then folders 3 and 4, must match
  // Read.
  c.FlagWithFolder(copyPdb, pdbDir).FlagWithFolder(copyTxt, txtDir).Text(pdbDir).Text(txtDir);
  c.FlagWithFolder(writeHtml, htmlDir).Text(htmlDir);
  c.FlagWithFolder(writeGifWrap, gifWrapDir).Text(gifWrapDir);
  c.FlagWithFolder(writeJpegWrap, jpegWrapDir).Text(jpegWrapDir);
  c.Flag(zipGifWrap).Flag(zipJpegWrap);
  // Items 13 to 16: the Pocket PC folder and its three flags.
  c.Text(pocketPcDir).Flag(pocketPdb).Flag(pocketTxt).Flag(pocketHtml);
  c.FlagWithFolder(ipodTransfer, ipodDir).Text(ipodDir);
  c.FlagWithFolder(writeJpgPages, jpgPagesDir).Text(jpgPagesDir);
  c.Text(pocketPcJpgDir).Flag(pocketJpg);
  c.FlagWithFolder(writePdf, pdfDir).Text(pdfDir);
  c.Flag(pocketPdf);
  c.FlagWithFolder(pdfTransfer, pdfTransferDir).Text(pdfTransferDir);
  return c.Done();
}

// ---- jpgOption ----

JpgOptions JpgOptions::Read(std::string_view s) {
  Items it{s};
  JpgOptions o;
  o.pageWidth = it(1);
  o.pageHeight = it(2);
  o.linesPerPage = it(3);
  o.fontName = it(4);
  o.bold = it.Flag(5);
  o.folderPerDocument = it.Flag(6);
  // Two naming choices, so the index is clamped to the range -1 to 1.
  o.folderNaming = GroupIndex(it(7), 2);
  o.folderPrefix = it(8);
  o.folderDigits = it(9);
  o.folderStart = it(10);
  o.fileNaming = GroupIndex(it(11), 2);
  o.filePrefix = it(12);
  o.fileDigits = it(13);
  o.fileStart = it(14);
  o.partDigits = it(15);
  o.lineSpacing = it(16);
  o.lineEndAdjust = it(17);
  return o;
}

std::string JpgOptions::Compose() const {
  Composer c(true);
  c.Text(pageWidth).Text(pageHeight).Text(linesPerPage).Text(fontName).Flag(bold).Flag(folderPerDocument);
  // Number writes the clamped index as decimal text, and -1 is kept as "-1".
  c.Number(folderNaming).Text(folderPrefix).Text(folderDigits).Text(folderStart);
  c.Number(fileNaming).Text(filePrefix).Text(fileDigits).Text(fileStart);
  c.Text(partDigits).Text(lineSpacing).Text(lineEndAdjust);
  return c.Done();
}

// ---- pdfOption ----

PdfOptions PdfOptions::Read(std::string_view s) {
  Items it{s};
  // Aggregate order: the page width, the page height and the font size, as items 1 to 3.
  return PdfOptions{it(1), it(2), it(3)};
}

std::string PdfOptions::Compose() const { return Composer(true).Text(pageWidth).Text(pageHeight).Text(fontSize).Done(); }

// ---- MailOption ----

MailOptions MailOptions::Read(std::string_view s) {
  Items it{s};
  MailOptions o;
  o.keepDate = it.Flag(1);
  o.keepFrom = it.Flag(2);
  o.keepSubject = it.Flag(3);
  o.filter = ReadFilter(it, 4, 5);
  o.unreadOnly = it.Flag(6);
  o.hours = it(7);
  o.nameFromSubject = it.Flag(8);
  o.combineMails = it.Flag(9);
  o.quarnMailsApart = it.Flag(10);
  o.noDateInName = it.Flag(11);
  o.keepMailLog = it.Flag(12);
  o.mailLogDir = it(13);
  return o;
}

std::string MailOptions::Compose() const {
  Composer c(true);
  c.Flag(keepDate).Flag(keepFrom).Flag(keepSubject);
  // The filter takes two flag items; All writes "0" and "0".
  c.Flag(filter == DateFilter::SinceLastInstall).Flag(filter == DateFilter::LastHours);
  c.Flag(unreadOnly).Text(hours).Flag(nameFromSubject).Flag(combineMails).Flag(quarnMailsApart);
  c.Flag(noDateInName).Flag(keepMailLog).Text(mailLogDir);
  return c.Done();
}

// ---- MyMailer ----

MyMailerOptions MyMailerOptions::Read(std::string_view s) {
  Items it{s};
  MyMailerOptions o;
  o.name = it.TextIfSet(1, "MyMailer");
  // Item 2 shows checked when "1" or empty; item 3 is the other button of the
  // same group and is set after it.
  std::string opens = it(2);
  // When item 2 is neither "1" nor empty and item 3 is unset, separator keeps its member default.
  if (opens == "1" || opens.empty()) o.separator = MailSeparator::Opens;
  if (it.Flag(3)) o.separator = MailSeparator::Closes;
  o.separatorLine = it(4);
  o.extension = it.TextIfSet(5, "mbx");
  o.dateHeader = it.TextIfSet(6, "Date:");
  o.fromHeader = it.TextIfSet(7, "From:");
  o.subjectHeader = it.TextIfSet(8, "Subject:");
  o.bodySeparator = it(9);
  return o;
}

std::string MyMailerOptions::Compose() const {
  // MyMailer joins its items without a final TAB, unlike the other composers in this file.
  Composer c(false);
  c.Text(name).Flag(separator == MailSeparator::Opens).Flag(separator == MailSeparator::Closes);
  c.Text(separatorLine).Text(extension).Text(dateHeader).Text(fromHeader).Text(subjectHeader).Text(bodySeparator);
  return c.Done();
}

// ---- LogOption family ----

int LogOptionItemCount(LogSource source) {
  // The number of items in a log option string for each source.
  switch (source) {
    case LogSource::Forum:
    case LogSource::INCM:
      return 5;
    case LogSource::NifWeb:
      return 7;
    case LogSource::folomy:
    case LogSource::mixi:
      return 9;
    case LogSource::BusinessSpace:
      return 8;
    case LogSource::rss:
      return 3;
  }
  return 0;
}

int LogOptions::OrderChoices(LogSource source) {
  // The number of order choices passed to GroupIndex; rss has none, and its Read returns before
  // the order item.
  switch (source) {
    case LogSource::Forum:
    case LogSource::NifWeb:
    case LogSource::INCM:
      return 2;
    case LogSource::folomy:
    case LogSource::mixi:
    case LogSource::BusinessSpace:
      return 3;
    case LogSource::rss:
      return 0;
  }
  return 0;
}

namespace {
bool IsCommunity(LogSource s) {
  return s == LogSource::folomy || s == LogSource::mixi || s == LogSource::BusinessSpace;
}
}  // namespace

LogOptions LogOptions::Read(LogSource source, std::string_view s) {
  Items it{s};
  LogOptions o;
  o.source = source;
  o.filter = ReadFilter(it, 1, 2);
  o.hours = it(3);
  // rss strings stop after the filter and hour items.
  if (source == LogSource::rss) return o;
  o.order = GroupIndex(it(4), OrderChoices(source));
  // NifWeb has its own items 5 to 7, with the TTY log in front of the skip flag.
  if (source == LogSource::NifWeb) {
    o.ttyLog = it.Flag(5);
    o.ttyLogDir = it(6);
    o.skipWhenNothingNew = it.Flag(7);
    return o;
  }
  o.skipWhenNothingNew = it.Flag(5);
  if (IsCommunity(source)) {
    o.showTopPost = it.Flag(6);
    o.login = it.Flag(7);
    o.waitSeconds = it(8);
    // BusinessSpace stops at item 8 and has no per-topic split.
    if (source != LogSource::BusinessSpace) o.splitPerTopic = it.Flag(9);
  }
  return o;
}

std::string LogOptions::Compose() const {
  Composer c(true);
  c.Flag(filter == DateFilter::SinceLastInstall).Flag(filter == DateFilter::LastHours).Text(hours);
  // Each early return mirrors Read, so a source composes exactly the items that Read reads for it.
  if (source == LogSource::rss) return c.Done();
  c.Number(order);
  if (source == LogSource::NifWeb) {
    c.Flag(ttyLog).Text(ttyLogDir).Flag(skipWhenNothingNew);
    return c.Done();
  }
  c.Flag(skipWhenNothingNew);
  if (IsCommunity(source)) {
    c.Flag(showTopPost).Flag(login).Text(waitSeconds);
    if (source != LogSource::BusinessSpace) c.Flag(splitPerTopic);
  }
  return c.Done();
}

// ---- KidouOption ----

std::string KidouOptions::ScheduleMode() const {
  // Both schedules give "4", only the daily time gives "1", only the title times give "2", and no
  // schedule gives "0".
  if (!scheduleOn) return "0";
  if (dailyTime && titleTimes) return "4";
  if (dailyTime) return "1";
  if (titleTimes) return "2";
  return "0";
}

KidouOptions KidouOptions::Read(std::string_view s) {
  Items it{s};
  KidouOptions o;
  o.patrolAtStartup = it.Flag(1);
  std::string mode = it(2);
  // Any other mode, such as "3", reads as the schedule being off.
  o.scheduleOn = mode == "1" || mode == "2" || mode == "4";
  o.dailyTime = mode == "1" || mode == "4";
  o.titleTimes = mode == "2" || mode == "4";
  o.hour = it.TextIfSet(3, "00");
  o.minute = it.TextIfSet(4, "00");
  return o;
}

std::string KidouOptions::Compose() const {
  // No final TAB; an hour or minute left empty reads back as "00".
  return Composer(false).Flag(patrolAtStartup).Text(ScheduleMode()).Text(hour).Text(minute).Done();
}

// ---- WebMailOption ----

WebMailOptions WebMailOptions::Read(std::string_view s) {
  Items it{s};
  WebMailOptions o;
  o.patrolWeb = it.Flag(1);
  o.receiveMail = it.Flag(2);
  o.hangUp = it.Flag(3);
  o.restoreSelection = it.Flag(4);
  o.quitAfter = it.Flag(5);
  o.patrolFiles = it.Flag(6);
  o.unreadOnly = it.Flag(7);
  o.onlyUpdatedWeb = it.Flag(8);
  o.onlyUpdatedFiles = it.Flag(9);
  return o;
}

std::string WebMailOptions::Compose() const {
  Composer c(true);
  // Nine flags in the order Read reads them, each followed by a TAB.
  c.Flag(patrolWeb).Flag(receiveMail).Flag(hangUp).Flag(restoreSelection).Flag(quitAfter);
  c.Flag(patrolFiles).Flag(unreadOnly).Flag(onlyUpdatedWeb).Flag(onlyUpdatedFiles);
  return c.Done();
}
