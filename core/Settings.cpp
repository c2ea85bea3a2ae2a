#include "core/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/Status.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/DiskName.h"

namespace {

using Str = std::string SettingsFields::*;
using Int = std::int32_t SettingsFields::*;
using ListPtr = platform::StringList AppState::*;

enum class Kind { Seikei, Version, Text, Integer, List, UpdateEntries };

// One key of the settings file, in the writer's order.
struct Key {
  const char* name;  // without "="
  Kind kind;
  Str text = nullptr;
  Int integer = nullptr;
  ListPtr readList = nullptr;   // the list a line is added to
  ListPtr writeList = nullptr;  // the list the lines are written from
  std::int32_t intDefault = 0;  // the default a value that is no number falls back to
};

Key T(const char* n, Str s) { return Key{n, Kind::Text, s}; }
Key I(const char* n, Int i, std::int32_t def) {
  Key k{n, Kind::Integer};
  k.integer = i;
  k.intDefault = def;
  return k;
}
Key L(const char* n, ListPtr r, ListPtr w) {
  Key k{n, Kind::List};
  k.readList = r;
  k.writeList = w;
  return k;
}

using F = SettingsFields;
using A = AppState;

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = {
      Key{"Seikei", Kind::Seikei},
      Key{"Version", Kind::Version},
      I("unit3Font", &F::unit3Font, 0),
      T("lineString2", &F::lineString2),
      T("returnString1", &F::returnString1),
      I("lineStrLength", &F::lineStrLength, 15),
      I("lineStrLengthS", &F::lineStrLengthS, 0),
      I("installFileName", &F::installFileName, 0),
      T("deletedTopString", &F::deletedTopString),
      T("fileExtension", &F::fileExtension),
      T("dragDrop", &F::dragDrop),
      T("urlOption", &F::urlOption),
      T("Mailer", &F::Mailer),
      T("NiftyTerm", &F::NiftyTerm),
      T("OE5MailFolder", &F::OE5MailFolder),
      T("NiftyLogFolder1", &F::NiftyLogFolder1),
      T("NiftyLogFolder2", &F::NiftyLogFolder2),
      T("NiftyLogFolder3", &F::NiftyLogFolder3),
      T("NiftyLogFolder4", &F::NiftyLogFolder4),
      T("NiftyLogFolder5", &F::NiftyLogFolder5),
      T("InternetMailFolder1", &F::InternetMailFolder1),
      T("InternetMailFolder2", &F::InternetMailFolder2),
      T("InternetMailFolder3", &F::InternetMailFolder3),
      T("InternetMailFolder4", &F::InternetMailFolder4),
      T("InternetMailFolder5", &F::InternetMailFolder5),
      T("InternetMailFolder10", &F::InternetMailFolder10),
      T("NotesMailFolder", &F::NotesMailFolder),
      T("INCMLogFolder", &F::INCMLogFolder),
      T("INCMLogFolder1", &F::INCMLogFolder1),
      T("OE5MailDate", &F::OE5MailDate),
      T("InternetMailDate1", &F::InternetMailDate1),
      T("InternetMailDate2", &F::InternetMailDate2),
      T("InternetMailDate3", &F::InternetMailDate3),
      T("InternetMailDate4", &F::InternetMailDate4),
      T("InternetMailDate5", &F::InternetMailDate5),
      T("InternetMailDate10", &F::InternetMailDate10),
      T("NotesMailDate", &F::NotesMailDate),
      T("NiftyMailDate1", &F::NiftyMailDate1),
      T("NiftyMailDate2", &F::NiftyMailDate2),
      T("NiftyMailDate3", &F::NiftyMailDate3),
      T("NiftyMailDate4", &F::NiftyMailDate4),
      T("MailInstallDate", &F::MailInstallDate),
      T("NiftyForumDate1", &F::NiftyForumDate1),
      T("NiftyForumDate2", &F::NiftyForumDate2),
      T("NiftyForumDate3", &F::NiftyForumDate3),
      T("NiftyForumDate4", &F::NiftyForumDate4),
      T("MailOption", &F::MailOption),
      T("WebMailOption", &F::WebMailOption),
      T("ForumOption", &F::ForumOption),
      T("INCMOption", &F::INCMOption),
      T("folomyOption", &F::folomyOption),
      T("mixiOption", &F::mixiOption),
      T("BusinessSpaceOption", &F::BusinessSpaceOption),
      T("rssOption", &F::rssOption),
      T("NifWebOption", &F::NifWebOption),
      T("ForumInstallDate", &F::ForumInstallDate),
      T("NifWebInstallDate", &F::NifWebInstallDate),
      T("INCMInstallDate", &F::INCMInstallDate),
      T("folomyInstallDate", &F::folomyInstallDate),
      T("mixiInstallDate", &F::mixiInstallDate),
      T("BusinessSpaceInstallDate", &F::BusinessSpaceInstallDate),
      T("rssInstallDate", &F::rssInstallDate),
      T("lastUserNameL", &F::lastUserNameL),
      T("KidouOption", &F::KidouOption),
      T("LastJunkaiDate", &F::LastJunkaiDate),
      L("File", &A::recentFileList, &A::recentFileList),
      L("Folder", &A::recentFolderList, &A::recentFolderList),
      L("mailAccount", &A::mailAccountList, &A::mailAccountList),
      L("messageId", &A::messageIdList, &A::receivedIdList),
      L("messageIdMailbox", &A::messageIdMailbox, &A::messageIdMailbox),
      L("mailboxMessageId", &A::mailboxIdList, &A::mailboxIdList),
      L("mailerMailTaken", &A::mailerTakenList, &A::mailerTakenList),
      Key{"lastModified", Kind::UpdateEntries},
      T("CheckedWeb", &F::CheckedWeb),
      T("CheckedFile", &F::CheckedFile),
      T("MyMailer", &F::MyMailer),
      T("ProxySet", &F::ProxySet),
      T("Font0", &F::Font0),
      T("Font1", &F::Font1),
      T("Font2", &F::Font2),
      T("QuarnIndexCheck", &F::QuarnIndexCheck),
      T("NotForPalm", &F::NotForPalm),
      T("fileCopyDir", &F::fileCopyDir),
      T("jpgOption", &F::jpgOption),
      T("pdfOption", &F::pdfOption),
      T("defIdPassWord", &F::defIdPassWord),
      T("folomyIdPassWord", &F::folomyIdPassWord),
      T("mixiIdPassWord", &F::mixiIdPassWord),
      T("BusinessSpaceIdPassWord", &F::BusinessSpaceIdPassWord),
      T("size_F", &F::size_F),
      T("size_T", &F::size_T),
      T("size_S", &F::size_S),
      T("size_F8", &F::size_F8),
      T("form2Box2Index", &F::form2Box2Index),
  };
  return keys;
}

const std::unordered_map<std::string_view, const Key*>& KeyIndex() {
  static const auto index = [] {
    std::unordered_map<std::string_view, const Key*> m;
    for (const Key& k : Keys()) m.emplace(k.name, &k);
    return m;
  }();
  return index;
}

constexpr const char* kDefaultDate = "2000/01/01/00:00:00";

const std::string& DefaultFont0() { return J("128\tＭＳ ゴシック\t10"); }
const std::string& DefaultFont2() {
  static const std::string f = "0\tCourier New\t10";
  return f;
}

// A decimal 32-bit integer; false for anything else (empty, blanks, letters,
// out of range).
bool ParseInt32(std::string_view text, std::int32_t& out) {
  if (!IsNumberString(text)) return false;
  if (text.front() == '+') text.remove_prefix(1);
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ParseInt(std::string_view text, int& out) {
  std::int32_t v = 0;
  if (!ParseInt32(text, v)) return false;
  out = v;
  return true;
}

// The name of a settings key: letters, digits and underscores.
bool IsSettingsKeyName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Values never carry a line break or NUL into the file: one of them would
// split the line or cut it for other readers.
void AppendClean(std::string& out, std::string_view value) {
  for (char c : value)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SettingsPath() {
  AppState& a = App();
  if (a.settingsFilePath.empty()) a.settingsFilePath = DefaultSettingsFilePath();
  return a.settingsFilePath;
}

std::function<void()>& GeometrySource() {
  static std::function<void()> source;
  return source;
}

void AddLine(std::string& text, std::string_view key, std::string_view value) {
  text.append(key);
  text += '=';
  AppendClean(text, value);
  text += "\r\n";
}

}  // namespace

void SetSettingsGeometrySource(std::function<void()> source) { GeometrySource() = std::move(source); }

std::string DefaultSettingsFilePath() { return platform::JoinPath(workDir, "Folivant.ini"); }

std::string SettingsFileIn(const std::string& folder) {
  const std::string path = platform::JoinPath(folder, "Folivant.ini");
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return path;  // a link or folder of the name is handled at load
  const std::string other = platform::FindFileNoCase(folder, "Folivant.ini");
  return other.empty() ? path : other;
}

std::string StartUpSettingsFilePath() { return SettingsFileIn(workDir); }

void SetDefaultSettings() {
  AppState& a = App();
  const std::string wd = platform::Utf8ToSjis(workDir);

  // Formatter values.
  a.unit3Font = 0;
  a.lineString2 = J("●○◎・…△▽▲▼◇◆■□☆★※。＊＋／＝〓━┃│┓┛┏┗－─～―￣＿┐┘┌└＜＞【__~~**//==--++_/EE+-=-");
  a.returnString1 = "[|<(0123456789-.";
  a.lineStrLength = 15;
  a.lineStrLengthS = 0;
  a.installFileName = 0;
  a.deletedTopString = J("┃│");
  // File and drop options.
  a.fileExtension = "*.txt;*.log";
  a.dragDrop = "0";
  a.urlOption = "0";
  // Import folders: the work folder, except NiftyLogFolder5 and INCMLogFolder1.
  for (std::string* f : {&a.OE5MailFolder, &a.NiftyLogFolder1, &a.NiftyLogFolder2, &a.NiftyLogFolder3,
                         &a.NiftyLogFolder4, &a.InternetMailFolder1, &a.InternetMailFolder2,
                         &a.InternetMailFolder3, &a.InternetMailFolder4, &a.InternetMailFolder5,
                         &a.InternetMailFolder10, &a.NotesMailFolder, &a.INCMLogFolder})
    *f = wd;
  a.NiftyLogFolder5.clear();
  a.INCMLogFolder1.clear();
  // Option strings.
  a.MailOption = "1\t1\t1\t0\t1\t0\t24\t1\t0\t0\t";
  a.WebMailOption = "0\t0\t0\t";
  a.ForumOption = "0\t1\t240\t0\t";
  a.INCMOption = "0\t1\t240\t0\t";
  a.folomyOption = "0\t1\t240\t0\t0\t0\t1\t10\t";
  a.mixiOption = "0\t1\t240\t0\t0\t0\t1\t10\t";
  a.BusinessSpaceOption = "0\t1\t240\t0\t0\t0\t1\t10\t";
  a.rssOption = "0\t1\t240\t";
  a.NifWebOption = "0\t1\t240\t0\t";
  a.KidouOption = "0\t";
  // Since-dates: MailInstallDate first, every other one from it.
  a.MailInstallDate = kDefaultDate;
  for (std::string* d :
       {&a.OE5MailDate, &a.InternetMailDate1, &a.InternetMailDate2, &a.InternetMailDate3, &a.InternetMailDate4,
        &a.InternetMailDate5, &a.InternetMailDate10, &a.NotesMailDate, &a.NiftyMailDate1, &a.NiftyMailDate2,
        &a.NiftyMailDate3, &a.NiftyMailDate4, &a.NiftyForumDate1, &a.NiftyForumDate2, &a.NiftyForumDate3,
        &a.NiftyForumDate4, &a.ForumInstallDate, &a.NifWebInstallDate, &a.INCMInstallDate, &a.folomyInstallDate,
        &a.mixiInstallDate, &a.BusinessSpaceInstallDate, &a.rssInstallDate})
    *d = a.MailInstallDate;
  a.Mailer.clear();
  a.NiftyTerm.clear();
  a.MyMailer = "MyMailer\t0\t1\t.\tmbx\tDate:\tFrom:\tSubject:\t";
  a.QuarnIndexCheck = "1";
  a.NotForPalm = "0";
  a.lastUserNameL.clear();
  a.fileCopyDir = "0\t0\tC:\tC:\t";
  a.jpgOption = J("320\t240\t10\tＭＳ ゴシック\t0\t1\t0\tDSC\t3\t100\t0\tFILE\t3\t100\t4\t0\t0\t");
  a.pdfOption = "240\t320\t8\t";
  a.defIdPassWord = "\t\t";
  a.folomyIdPassWord = "\t\t";
  a.mixiIdPassWord = "\t\t";
  a.BusinessSpaceIdPassWord = "\t\t";
  a.size_F.clear();
  a.size_T.clear();
  a.size_S.clear();
  a.size_F8.clear();
  a.form2Box2Index = "-1";
  a.LastJunkaiDate.clear();
  // Values the reader sets itself; given here too so that a program that
  // never reads a file has them.
  a.CheckedWeb.clear();
  a.CheckedFile.clear();
  a.ProxySet.clear();
  a.Font0 = DefaultFont0();
  a.Font1 = DefaultFont0();
  a.Font2 = DefaultFont2();

  a.NewVersion = kSettingsVersion;
  a.niftyLogProfile = DefaultNiftyLogProfile();
  a.cmnLogProfile.clear();
}

namespace {
// The settings file that cannot be read, told on the standard error as well
// as in the box: with no file descriptor left (a limit set too low) the box
// can come up empty, its fonts and the conversion of its text needing files
// of their own. Written as it stands, UTF-8 text and the path's own bytes,
// without a conversion that could fail the same way; the reason, when there
// is one, in brackets.
void TellUnreadableSettings(const std::string& path, const std::string& reason) {
  platform::TellOnStandardError("設定ファイル " + path + " を読み込めません" +
                                (reason.empty() ? std::string() : "（" + reason + "）") +
                                "。このファイルには設定を保存しません。");
}
}  // namespace

SettingsLoadResult LoadSettings() {
  AppState& a = App();
  const std::string path = SettingsPath();

  // Lists the file fills, and the values the reader presets.
  a.SeikeiList.Clear();
  a.recentFileList.Clear();
  a.recentFolderList.Clear();
  a.mailAccountList.Clear();
  a.messageIdList.Clear();
  a.messageIdMailbox.Clear();
  a.mailboxIdList.Clear();
  a.mailerTakenList.Clear();
  a.lastModifiedList.Clear();
  a.CheckedWeb.clear();
  a.savedCheckedWeb.clear();
  a.CheckedFile.clear();
  a.savedCheckedFile.clear();
  a.ProxySet.clear();
  a.Font0 = DefaultFont0();
  a.Font1 = DefaultFont0();
  a.Font2 = DefaultFont2();

  const std::string name = platform::FileNameToSjis(BaseName(path));
  ShowStatus(J("現在の設定ﾌｧｲﾙ=") + name);

  SettingsLoadResult result = SettingsLoadResult::Loaded;
  std::optional<std::string> data;
  int readError = 0;
  if (platform::LinkLeadsNowhere(path)) {
    // A settings file kept elsewhere (a synchronised folder, a share) and
    // linked here, while that place is away: not a first start with no
    // settings yet, whose defaults would be written over it once it is back
    // (or over the link).
    result = SettingsLoadResult::Unreadable;
  } else if (!platform::FileExists(path) && !platform::DirectoryExists(path)) {
    result = SettingsLoadResult::Missing;
  } else {
    errno = 0;
    data = platform::ReadWholeFile(path);
    if (!data) {
      result = SettingsLoadResult::Unreadable;
      readError = errno;
    }
  }

  a.settingsFileDamaged = false;
  if (result == SettingsLoadResult::Missing) {
    a.settingsFileUnreadable = false;
    AddBuiltInTitles(a.SeikeiList);
  } else if (result == SettingsLoadResult::Unreadable) {
    // Not the same as a missing file: the file is kept as it is and the
    // settings of this run are not written over it.
    a.settingsFileUnreadable = true;
    AddBuiltInTitles(a.SeikeiList);
    const bool outOfFiles = readError == EMFILE || readError == ENFILE;
    TellUnreadableSettings(path, platform::SystemErrorTextUtf8(readError));
    platform::MsgBox(J("設定ファイル ") + name + J(" を読み込めません。\n") +
                         (outOfFiles ? J("開いているファイルが多すぎます。\n") : std::string()) +
                         J("このファイルには設定を保存しません。"),
                     J("エラー"), platform::MB_OK);
  } else {
    a.settingsFileUnreadable = false;
    // A file saved by an editor here is UTF-8, often with a byte-order mark
    // before its first key: it is read as the Shift_JIS file it stands for.
    std::size_t unmapped = 0;
    std::string text = RecordFileToShiftJis(*data, &unmapped);
    data.reset();
    // This program never writes a NUL into its settings: one there is a block
    // that the file system lost (the machine stopped while it wrote) or
    // damage from elsewhere, and the lines around it may have run together.
    const bool nul = text.find('\0') != std::string::npos;
    a.settingsLineList.TakeText(std::move(text));
    a.lineStrLength = 15;

    const auto& index = KeyIndex();
    // A settings file has a version line and otherwise only "key=value"
    // lines. Keys it lacks keep their defaults and keys this version does not
    // know are passed by (a file of an older or newer version, or one written
    // by hand); anything else is not a settings file and did not load cleanly.
    bool sawVersion = false, strayLine = false;
    for (const std::string& line : a.settingsLineList) {
      std::size_t eq = line.find('=');
      if (eq == std::string::npos || !IsSettingsKeyName(std::string_view(line).substr(0, eq))) {
        strayLine = strayLine || !line.empty();
        continue;
      }
      auto it = index.find(std::string_view(line).substr(0, eq));
      if (it == index.end()) continue;
      const Key& k = *it->second;
      sawVersion = sawVersion || k.kind == Kind::Version;
      std::string_view value = std::string_view(line).substr(eq + 1);
      switch (k.kind) {
        case Kind::Seikei:
          a.SeikeiList.Add(std::string(value));
          break;
        case Kind::Version:
          a.OldVersion = std::string(value);
          break;
        case Kind::Integer: {
          // Blanks an editor left around the number (a trailing blank is
          // unseen there) do not make it unreadable.
          const std::size_t first = value.find_first_not_of(" \t");
          value = first == std::string_view::npos
                      ? std::string_view()
                      : value.substr(first, value.find_last_not_of(" \t") - first + 1);
          std::int32_t v = 0;
          a.*(k.integer) = ParseInt32(value, v) ? v : k.intDefault;
          break;
        }
        case Kind::List:
          (a.*(k.readList)).Add(std::string(value));
          break;
        case Kind::UpdateEntries:
          a.lastModifiedList.Add(std::string(value));
          break;
        case Kind::Text:
          a.*(k.text) = std::string(value);
          break;
      }
    }
    a.settingsLineList.Clear();
    // Characters Shift_JIS cannot hold were read as "?", or the file held a
    // NUL: the file as it was is kept before the first write over it.
    a.settingsFileDamaged = !sawVersion || strayLine || unmapped > 0 || nul;
    a.savedCheckedWeb = a.CheckedWeb;
    a.savedCheckedFile = a.CheckedFile;
    if (a.NotForPalm != "1" && a.NotForPalm != "2") a.NotForPalm = "0";
    // A rule length the settings dialog no longer takes (an older version
    // took millions) would make every <HR> of a page that many characters.
    if (a.lineStrLength > kMaxRuleLineUnits) a.lineStrLength = kMaxRuleLineUnits;
  }

  // Those of another settings file read before must not stay.
  TakeLogProfiles();
  a.receivedIdList = a.messageIdList;
  if (PosOf("-", a.returnString1) == 0) a.returnString1 += "-";
  if (PosOf(".", a.returnString1) == 0) a.returnString1 += ".";
  return result;
}

std::string ComposeSettingsText() {
  AppState& a = App();
  std::string text;
  std::size_t estimate = 8192;
  for (const auto& s : a.SeikeiList) estimate += s.size() + 10;
  for (const auto& s : a.lastModifiedList) estimate += s.size() + 16;
  text.reserve(estimate);

  for (const Key& k : Keys()) {
    switch (k.kind) {
      case Kind::Seikei:
        for (const auto& rec : a.SeikeiList) AddLine(text, k.name, rec);
        break;
      case Kind::Version:
        AddLine(text, k.name, a.NewVersion);
        break;
      case Kind::Integer:
        AddLine(text, k.name, std::to_string(a.*(k.integer)));
        break;
      case Kind::List:
        for (const auto& entry : a.*(k.writeList)) AddLine(text, k.name, entry);
        break;
      case Kind::UpdateEntries:
        for (const auto& entry : a.lastModifiedList) AddLine(text, k.name, entry);
        break;
      case Kind::Text:
        AddLine(text, k.name, a.*(k.text));
        break;
    }
  }
  return text;
}

// The first write over a settings file that did not load cleanly keeps the
// file as it was, once, as "<name>.broken" beside it, and says so. False when
// the copy cannot be made (a full disk): the file must then not be written
// over, and a later write tries again.
static bool KeepDamagedSettingsFile(const std::string& path) {
  AppState& a = App();
  const auto old = platform::ReadWholeFile(path);
  if (!old) {
    a.settingsFileDamaged = false;  // gone meanwhile: nothing to keep
    return true;
  }
  const std::string broken = path + ".broken";
  const std::string name = platform::FileNameToSjis(BaseName(path));
  if (platform::WriteFileAtomic(broken, *old, 0600)) {
    ::chmod(broken.c_str(), 0600);
    a.settingsFileDamaged = false;
    ShowStatus(J("設定ファイル ") + name + J(" は正しく読み込めなかったため、元の内容を ") + name +
               J(".broken に残しました。"));
    return true;
  }
  const int err = errno;
  ShowStatus(J("設定ファイル ") + name + J(" の元の内容を ") + name + J(".broken に残せませんでした。"));
  errno = err;  // for the caller's message
  return false;
}

bool SaveSettings() {
  AppState& a = App();
  const std::string path = SettingsPath();
  if (a.settingsFileUnreadable) return false;  // told at load; the file stays as it is

  // The window's bounds as they are now, also for a write before another
  // settings file is read.
  if (GeometrySource()) GeometrySource()();
  std::string text = ComposeSettingsText();
  a.settingsLineList.SetText(text);
  // A file made read-only is not replaced (and made writable) behind the
  // user's back: the save fails as for a full disk and the file stays.
  // A damaged file is not written over before its copy is kept.
  // err keeps why it failed, for the message.
  int err = 0;
  bool ok = !platform::IsReadOnlyFile(path);
  if (!ok) err = EACCES;
  if (ok && a.settingsFileDamaged && !KeepDamagedSettingsFile(path)) ok = false, err = errno;
  // A settings file that is a link (to a copy kept in a synchronised or
  // backed-up folder) is written where it leads; the link stays a link.
  const std::string target = platform::FollowedLink(path);
  if (ok && !platform::WriteFileAtomic(target, text, 0600)) ok = false, err = errno;
  // The file holds account passwords: only its owner may read it, also when
  // an older copy was readable by others.
  if (ok) ::chmod(target.c_str(), 0600);
  a.settingsLineList.Clear();
  if (!ok) {
    const std::string failed = J("設定ファイル ") + platform::FileNameToSjis(BaseName(path)) + J(" を保存できません。");
    const std::string reason = platform::SystemErrorText(err);
    // A first save (a new data folder, or one gone meanwhile) has no file
    // that could stay.
    const std::string kept = platform::FileExists(target) ? J("元のファイルはそのまま残っています。") : std::string();
    const auto after = [](const std::string& text, const std::string& more) {
      return text.empty() || more.empty() ? text + more : text + "\n" + more;
    };
    if (a.automaticRun || a.closeUnattended) {
      // The quit after an automatic run must end the program: a message
      // waiting for a user would keep it, and its one-instance lock, for good.
      ShowStatus(reason.empty() ? failed : failed + "(" + reason + ")");
      WriteErrLog(failed, reason.empty() ? kept : reason + J("。") + kept, platform::DiskPathToSjis(path));
    } else {
      platform::MsgBox(after(after(failed, reason.empty() ? std::string() : reason + J("。")), kept), J("エラー"),
                       platform::MB_OK);
    }
  }
  return ok;
}

void AddSampleMailAccount() {
  AppState& a = App();
  if (!a.mailAccountList.Empty()) return;
  // A sample for the user to fill in: no password is stored.
  a.mailAccountList.Add("ABC-net\tpop.example.com\t110\ttaro\t\t1");
}

std::string ComposeWindowGeometry(int left, int top, int width, int height, bool maximized) {
  std::string s = std::to_string(left) + "\t" + std::to_string(top) + "\t" + std::to_string(width) + "\t" +
                  std::to_string(height);
  if (maximized) s += "\t1";
  return s;
}

std::string ComposeControlGeometry(int left, int top, int width, int height, bool finalTab) {
  std::string s = ComposeWindowGeometry(left, top, width, height, false);
  if (finalTab) s += "\t";
  return s;
}

bool ReadGeometry(std::string_view value, Geometry& out) {
  if (value.empty()) return false;
  Geometry g;
  if (!ParseInt(FindAnsiStrItem(value, '\t', 1), g.left) || !ParseInt(FindAnsiStrItem(value, '\t', 2), g.top) ||
      !ParseInt(FindAnsiStrItem(value, '\t', 3), g.width) || !ParseInt(FindAnsiStrItem(value, '\t', 4), g.height))
    return false;
  g.maximized = FindAnsiStrItem(value, '\t', 5) == "1";
  out = g;
  return true;
}

bool ReadFontSetting(std::string_view value, FontSetting& out) {
  if (value.empty()) return false;
  FontSetting f;
  if (!ParseInt(FindAnsiStrItem(value, '\t', 1), f.charset)) f.charset = 128;
  f.name = FindAnsiStrItem(value, '\t', 2);
  if (!ParseInt(FindAnsiStrItem(value, '\t', 3), f.size)) f.size = 10;
  out = f;
  return true;
}

std::string HeaderRuleLine() {
  std::string line;
  for (std::int32_t i = 0; i < App().lineStrLength && i < kMaxRuleLineUnits; ++i) line += J("─");
  return line;
}
