#include "output/IpodNotes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "core/WorkFolders.h"
#include "docbuild/DocumentList.h"
#include "docbuild/Hotsync.h"
#include "docbuild/InstallPipeline.h"
#include "docbuild/QuarnIndex.h"
#include "output/HtmlPages.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"

namespace {

constexpr const char* kXmlLine = "<?xml encoding=\"MacJapanese\"?>";
constexpr std::size_t kSingleNoteLimit = 4050;  // a note this long or longer is paged
constexpr std::size_t kLinePiece = 3400;        // longer lines are cut into pieces
constexpr std::size_t kPageFill = 3700;         // a page is full at this count
constexpr int kMaxPages = 999;
constexpr std::size_t kNoteBytes = 4096;         // the most of a note the iPod shows

std::string FvnFolder() { return platform::JoinPath(IpodStagingFolder(), "FVN"); }

// The first note of a preparation that could not be written, and why.
struct NoteFailure {
  std::string path;
  int err = 0;
};
NoteFailure& FirstNoteFailure() {
  static NoteFailure failure;
  return failure;
}

// Staged notes are made again at every transfer, so a plain write will do.
bool WriteNoteFile(const std::string& path, std::string_view data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0) ok = false;
  }
  if (!ok) {
    const int err = errno;
    if (f) std::remove(path.c_str());
    if (FirstNoteFailure().path.empty()) FirstNoteFailure() = NoteFailure{path, err};
  }
  return ok;
}

// "FolivantIndex", a page number and ".linx": the index note's continuation pages.
bool IsIndexPageName(const std::string& name) {
  constexpr std::string_view head = "FolivantIndex", tail = ".linx";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

void RemoveIndexPages(const std::string& folder) {
  for (const std::string& name : platform::ListRegularFiles(folder))
    if (IsIndexPageName(name)) ::unlink(platform::JoinPath(folder, name).c_str());
}

// ---- navigation parts for document d ----
std::string Link(const std::string& target, const char* textUtf8) {
  return "<a href=\"" + target + "\">" + J(textUtf8) + "</a>";
}
std::string ContentsLink(int d) { return Link(ZeroPad3(d) + ".linx", "目次") + " | "; }
std::string PreviousDoc(int d) { return Link(ZeroPad3(d - 1) + ".linx", "前文書") + " | "; }
std::string IndexLink() { return Link("/FolivantIndex.linx", "文書一覧") + " | "; }
std::string NextDoc(int d, bool last) { return Link(ZeroPad3(d + 1) + ".linx", "次文書") + (last ? "" : " | "); }
std::string PreviousSection(int d, int s) { return Link(ZeroPad3(d) + ZeroPad3(s - 1) + ".txt", "前") + " | "; }
std::string NextSection(int d, int s) { return Link(ZeroPad3(d) + ZeroPad3(s + 1) + ".txt", "次"); }

std::string DocumentNavigation(int d) { return PreviousDoc(d) + IndexLink() + NextDoc(d, true); }

std::string SectionNavigation(int d, int s, int n) {
  if (n == 1) return ContentsLink(d) + PreviousDoc(d) + IndexLink() + NextDoc(d, true);
  if (s == 1) return ContentsLink(d) + PreviousDoc(d) + IndexLink() + NextDoc(d, false) + NextSection(d, s);
  if (s < n)
    return PreviousSection(d, s) + ContentsLink(d) + PreviousDoc(d) + IndexLink() + NextDoc(d, false) +
           NextSection(d, s);
  return PreviousSection(d, s) + ContentsLink(d) + PreviousDoc(d) + IndexLink() + NextDoc(d, true);
}

// Lines longer than kLinePiece bytes cut into pieces of kLinePiece bytes, one
// more when the last byte would be the first of a double-byte character.
std::vector<std::string> CutLongLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (rest.size() > kLinePiece) {
      std::size_t cut = 0;
      while (cut < kLinePiece) cut += platform::SjisCharLen(rest, cut);
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
    }
    if (!rest.empty() || rest.size() == line.size()) out.emplace_back(rest);
  }
  return out;
}

}  // namespace

std::string ZeroPad3(int n) {
  if (n < 10) return "00" + std::to_string(n);
  if (n < 100) return "0" + std::to_string(n);
  return std::to_string(n);
}

std::string IpodStagingFolder() { return platform::JoinPath(workDir, "iPod"); }

bool WriteIpodNote(const std::string& name, const std::string& folder, const std::string& title,
                   const std::string& ext, int d) {
  ::mkdir(IpodStagingFolder().c_str(), 0755);
  ::mkdir(FvnFolder().c_str(), 0755);
  const std::vector<std::string>& lines = App().ipodNoteList.Lines();
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  if (size < kSingleNoteLimit)
    return WriteNoteFile(platform::JoinPath(folder, name + "." + ext), App().ipodNoteList.Text());

  const std::vector<std::string> pieces = CutLongLines(lines);
  // Pages as [first, last) ranges of pieces.
  std::vector<std::pair<std::size_t, std::size_t>> pages;
  std::size_t first = 0, count = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    count += pieces[i].size() + 2;
    if (i + 1 == pieces.size() || count < kPageFill) continue;
    pages.emplace_back(first, i);  // full without this piece, which begins the next page
    first = i;
    count = pieces[i].size() + 2;
  }
  pages.emplace_back(first, pieces.size());
  // The pages beyond the last one allowed are not written.
  const bool cutShort = pages.size() > kMaxPages;
  if (cutShort) pages.resize(kMaxPages);

  bool ok = true;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::string body;
    for (std::size_t i = pages[p].first; i < pages[p].second; ++i) body += pieces[i] + "\r\n";
    if (p + 1 < pages.size())
      body += "<a href=\"" + name + ZeroPad3(static_cast<int>(p) + 1) + "." + ext + "\">" + J("続く…") + "</a>\r\n";
    std::string text;
    if (p > 0) {
      const std::string head = std::string(kXmlLine) + "\r\n<title>";
      const std::string tail = "</title>\r\n" + DocumentNavigation(d) + "\r\n";
      // The title of a section's note is its heading line, which can be of
      // any length: on a following page it is cut so that the page keeps
      // within what the iPod shows, its text and its "続く…" link included.
      const std::size_t used = head.size() + tail.size() + body.size();
      const std::size_t room = used < kNoteBytes ? kNoteBytes - used : 0;
      text = head + std::string(platform::SjisHead(title, room)) + tail;
    }
    text += body;
    const std::string file = p == 0 ? name + "." + ext : name + ZeroPad3(static_cast<int>(p)) + "." + ext;
    ok = WriteNoteFile(platform::JoinPath(folder, file), text) && ok;
  }
  if (cutShort) TestLogInt("iPodNotePagesCut", static_cast<int>(pieces.size()));
  return ok;
}

bool WriteIpodIndexNote() {
  AppState& a = App();
  a.ipodNoteList.Clear();
  a.ipodNoteList.Add(kXmlLine);
  a.ipodNoteList.Add(J("<title>Folivant文書一覧</title>"));
  int d = 0;
  for (const std::string& entry : a.txtFileList) {
    ++d;
    const std::string title = NameText(entry.size() >= 4 ? std::string_view(entry).substr(0, entry.size() - 4) : "");
    a.ipodNoteList.Add("<a href=\"/FVN/" + ZeroPad3(d) + ".linx\">" + title + "</a>");
  }
  if (WriteIpodNote("FolivantIndex", IpodStagingFolder(), "Folivant", "linx", 0)) return true;
  TestLogStr("WriteIpodIndexNote", J("を書き込めませんでした。"));
  return false;
}

bool WriteIpodDocumentNotes(const std::string& txtPath, const std::string& folder, const std::string& title, int d) {
  platform::StringList text;
  if (!platform::FileExists(txtPath) || !text.LoadFromFile(txtPath)) return true;
  const std::vector<QuarnIndexEntry> entries = ParseQuarnIndex(text, QuarnHeadings::Whole);
  const int n = static_cast<int>(entries.size());
  const int lineCount = static_cast<int>(text.Count());
  const std::string nnn = ZeroPad3(d);
  platform::StringList& note = App().ipodNoteList;
  bool ok = true;

  note.Clear();
  note.Add(kXmlLine);
  note.Add("<TITLE>" + title + "</TITLE>");
  note.Add(J("<a href=\"/FolivantIndex.linx\">文書一覧</a>"));
  if (n > 0)
    for (int i = 1; i <= n; ++i)
      note.Add("<a href=\"" + nnn + ZeroPad3(i) + ".txt\">" + entries[i - 1].caption + "</a>");
  else
    note.Add("<a href=\"" + nnn + ZeroPad3(1) + ".txt\">" + title + "</a>");
  ok = WriteIpodNote(nnn, folder, title, "linx", d) && ok;

  if (n > 0) {
    for (int s = 1; s <= n; ++s) {
      const auto [from, to] = QuarnSectionLines(entries, s, lineCount);
      const std::string nav = SectionNavigation(d, s, n);
      note.Clear();
      note.Add(kXmlLine);
      note.Add(nav);
      // An entry without lines keeps its heading as the note's title.
      std::string heading = entries[s - 1].caption;
      for (int i = from; i <= to; ++i) {
        if (i == from) {
          heading = text[i - 1];
          note.Add("<title>" + heading + "</title>");
        } else {
          note.Add(text[i - 1]);
        }
      }
      note.Add(nav);
      note.Add("");
      ok = WriteIpodNote(nnn + ZeroPad3(s), folder, heading, "txt", d) && ok;
    }
  } else {
    const std::string nav = DocumentNavigation(d);
    note.Clear();
    note.Add(kXmlLine);
    note.Add("<TITLE>" + title + "</TITLE>");
    note.Add(nav);
    for (const std::string& line : text) note.Add(line);
    note.Add("");
    note.Add(nav);
    ok = WriteIpodNote(nnn + ZeroPad3(1), folder, title, "txt", d) && ok;
  }
  if (!ok) TestLogStr("WriteIpodDocumentNotes", title + J("を書き込めませんでした。"));
  return ok;
}

bool PrepareIpodNotes() {
  ShowStatus(J("転送準備中・・・"));
  FirstNoteFailure() = NoteFailure{};
  ClearFolder(FvnFolder());
  // Continuation pages of an older, longer index note.
  RemoveIndexPages(IpodStagingFolder());
  ScanTxtOutputs();
  bool ok = WriteIpodIndexNote();
  const std::string textFolder = CurrentUserTextFolder();
  int d = 0;
  for (const std::string& entry : App().txtFileList) {
    ++d;
    const std::string title = NameText(entry.size() >= 4 ? std::string_view(entry).substr(0, entry.size() - 4) : "");
    ok = WriteIpodDocumentNotes(platform::JoinPath(textFolder, entry), FvnFolder(), title, d) && ok;
  }
  return ok;
}

void iPodI1Click() {
  const std::string item = FileCopyItem(18);
  const std::string D = FileCopyFolder(18);
  if (D.empty() || !platform::DirectoryExists(D)) {
    platform::MsgBox(item + J("が見つかりません。"), J("確認"), platform::MB_OK);
    return;
  }
  if (!PrepareIpodNotes()) {
    // A set that is not whole never replaces the one on the iPod.
    const std::string failed = J("iPodへ転送できませんでした。");
    ShowStatus(failed);
    const NoteFailure& f = FirstNoteFailure();
    WriteErrLog(failed, ErrnoReason(f.err), platform::DiskPathToSjis(f.path));
    return;
  }
  SetBusyCursor(true);
  // The first file that could not be copied (a full or vanished iPod).
  NoteFailure copyFailure;
  auto copy = [&](const std::string& name, const std::string& from, const std::string& to) {
    errno = 0;
    if (CopyFileToFolder(platform::JoinPath(from, name), to)) return true;
    if (copyFailure.path.empty()) copyFailure = NoteFailure{platform::JoinPath(to, name), errno};
    return false;
  };
  const std::string target = platform::JoinPath(D, "FVN");
  if (platform::DirectoryExists(target)) {
    ShowStatus(J("iPodのファイルを削除中・・・"));
    ClearFolder(target);
  }
  ::mkdir(target.c_str(), 0755);
  // The index note and its pages replace those of the last transfer.
  RemoveIndexPages(D);
  for (const std::string& name : platform::ListRegularFiles(IpodStagingFolder()))
    if (name == "FolivantIndex.linx" || IsIndexPageName(name)) copy(name, IpodStagingFolder(), D);
  ShowStatus(J("iPodへファイルを転送中・・・"));
  int count = 0;
  for (const std::string& name : platform::ListRegularFiles(FvnFolder()))
    if (copy(name, FvnFolder(), target)) ++count;
  SetBusyCursor(false);
  if (!copyFailure.path.empty()) {
    // The set on the iPod is not whole: never said as transferred.
    const std::string failed = J("iPodへ転送できませんでした。");
    ShowStatus(failed);
    // Named as the iPod's folder is kept: one a Mac named with its voiced
    // kana composed.
    WriteErrLog(failed, ErrnoReason(copyFailure.err), platform::DiskPathToSjis(copyFailure.path));
    return;
  }
  ShowStatus(count > 0 ? std::to_string(count) + J("個のファイルをiPodへ転送しました。")
                       : J("iPodへ転送できませんでした。"));
}
