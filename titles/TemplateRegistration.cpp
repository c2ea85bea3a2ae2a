/*
 * Reads template files and registers their templates into the title list. Only the lines of a
 * template file that start with Seikei= are kept in TemplateList, with each line's name, address
 * and date taken from fields 1, 31 and 57. RegisterTemplates matches each chosen template to a
 * title by name or by address and scores the difference with CompareTemplateRecord. It then adds,
 * updates, skips or asks before overwriting. A template whose field 60 starts with ? takes the
 * stored account of its kind once AccountAsk confirms.
 */
#include "titles/TemplateRegistration.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "titles/TitleRecord.h"
#include "titles/TitleRenames.h"

namespace {

constexpr std::string_view kSeikeiKey = "Seikei=";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Field(std::string_view line, int n) { return FindAnsiStrItem(line, '\t', n); }

}  // namespace

// ---- template files ----

std::vector<std::string> ListTemplateFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened or read stops the walk, and the files found so far are returned
  // with no error raised.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!it->is_regular_file(sec)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() < 4 || Lower(name.substr(name.size() - 4)) != ".tpl") continue;
    out.push_back(platform::JoinPath(folder, name));
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // The order ignores case, and byte order breaks ties, so names that differ only in case still
    // sort the same way each time.
    return la != lb ? la < lb : a < b;
  });
  return out;
}

std::string FileNameOnly(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileNameSjis(const std::string& path) { return platform::FileNameToSjis(FileNameOnly(path)); }

std::string FileTimeText(const std::string& path) {
  QFileInfo info(QString::fromStdString(path));
  // A missing file gives an empty text; the seconds go into the value, but the format shows
  // minutes only.
  if (!info.exists()) return {};
  const QDateTime t = info.lastModified();
  const QDate d = t.date();
  const QTime tm = t.time();
  return platform::FormatDateTime("yyyy/mm/dd hh:nn", platform::EncodeDate(d.year(), d.month(), d.day()) +
                                                          platform::EncodeTime(tm.hour(), tm.minute(), tm.second()));
}

bool TemplateList::Load(const std::string& path) {
  lines.Clear();
  unreadable = false;
  bool found = false;
  // Returns whether the file exists; an existing file that cannot be read sets unreadable and
  // leaves lines empty.
  if (platform::FileExists(path)) {
    found = true;
    const std::optional<std::string> data = platform::ReadWholeFile(path);
    unreadable = !data;
    // Saved in UTF-8 by an editor here, the names and markers are read in
    // Shift_JIS like those of every other template.
    platform::StringList all;
    all.TakeText(RecordFileToShiftJis(data.value_or(std::string())));
    for (std::string& line : all)
      if (line.compare(0, kSeikeiKey.size(), kSeikeiKey) == 0) lines.Add(std::move(line));
  }
  FillRows();
  return found;
}

void TemplateList::FillRows() {
  names.Clear();
  urls.Clear();
  dates.Clear();
  for (const std::string& line : lines) {
    names.Add(TemplateName(line));
    urls.Add(Field(line, 31));
    dates.Add(Field(line, 57));
  }
}

std::string TemplateName(std::string_view line) {
  // Cut with every character kept: the name is shown and looked up among the
  // titles as it stands.
  return std::string(CutShiftJisHead(SubStr(Field(line, 1), 8, 1 << 30), 500));
}

int TemplateIconIndex(std::string_view kind) {
  // Kinds are matched exactly, except W, which matches any kind starting with it. Any other
  // non-empty kind but 0 gives 1, and empty or 0 gives -1 (no icon). For example, RSS gives 6 and
  // Wxyz gives 8.
  if (kind == "1" || kind == "B" || kind == "TV") return 2;
  if (kind == "FC") return 3;
  if (kind == "folomy") return 5;
  if (kind == "mixi") return 7;
  if (kind == "RSS") return 6;
  if (kind == "F") return 4;
  if (!kind.empty() && kind[0] == 'W') return 8;
  if (!kind.empty() && kind != "0") return 1;
  return -1;
}

int FindTitleIndex(const platform::StringList& titles, std::string_view text) {
  if (text.empty()) return -1;
  for (std::size_t i = 0; i < titles.Count(); ++i)
    if (PosOf(text, titles[i]) > 0) return static_cast<int>(i);
  return -1;
}

// Both strings start with Seikei=, so their field 1 lines up. A differing field 56 adds 1, and
// field 60 set in the title while the template has ? adds 10. Field 61 and any other field 60
// difference are ignored, while any other differing field returns 9999 at once. So the result is
// 0, 1, 10, 11 or 9999; a title with ID abc and a different field 56 scores 11.
int CompareTemplateRecord(std::string_view registered, std::string_view tmpl) {
  int sum = 0;
  for (int n = 1; n <= TitleRecord::kFieldCount; ++n) {
    const std::string a = Field(registered, n);
    const std::string b = Field(tmpl, n);
    if (n == 56) {
      if (a != b) sum += 1;
    } else if (n == 60) {
      if (!a.empty() && b == "?") sum += 10;
    } else if (n != 61 && a != b) {
      return 9999;
    }
  }
  return sum;
}

// ---- board accounts ----

std::string& AccountSettingFor(std::string_view kind) {
  AppState& a = App();
  if (kind == "folomy") return a.folomyIdPassWord;
  if (kind == "mixi") return a.mixiIdPassWord;
  // Every kind other than folomy and mixi shares defIdPassWord; the returned reference lets the
  // caller write the setting in place.
  return a.defIdPassWord;
}

std::string AccountCaption(std::string_view kind) {
  if (kind == "folomy") return J("ID ﾊﾟｽﾜｰﾄﾞ区分：folomy");
  if (kind == "mixi") return J("ID ﾊﾟｽﾜｰﾄﾞ区分：mixi");
  return J("ID ﾊﾟｽﾜｰﾄﾞ区分：共通");
}

void StoreAccount(std::string_view kind, std::string_view id, std::string_view password) {
  // A TAB, CR or LF in the ID would split the stored item string.
  AccountSettingFor(kind) = DeleteTabCrLf(id) + "\t" + ScramblePassword(false, password) + "\t";
}

bool FillTemplateAccount(TemplateList& templates, int row, const std::string& name, const AccountAsk& ask) {
  std::string line = templates.lines[static_cast<std::size_t>(row)];
  const std::string id = Field(line, 60);
  // Only an ID that starts with ? needs an account; any other row is ready and returns true
  // without asking, and an empty ask below counts as declined.
  if (id.empty() || id[0] != '?') return true;
  const std::string kind = Field(line, 30);
  const bool entered = ask && ask(J("「") + name + J("」") + J("へ登録します。"), kind);
  if (!entered) return false;
  const std::string& account = AccountSettingFor(kind);
  line = SetAnsiStrItem(line, FindAnsiStrItem(account, '\t', 1), '\t', 60);
  line = SetAnsiStrItem(line, FindAnsiStrItem(account, '\t', 2), '\t', 61);
  // The row now holds the stored account, so registering it again does not ask unless the stored
  // ID itself starts with ?.
  templates.lines[static_cast<std::size_t>(row)] = line;
  return true;
}

namespace {

// The overwrite question; IDYES, IDNO or IDCANCEL.
int AskOverwrite(const std::string& name, const std::string& url, const std::string& date,
                 const std::string& registered) {
  // Shows the registered title's name, address and date, then the template's, leaving out any that
  // are empty.
  std::string text = name + J("はすでに登録済みです。\n上書きしますか？\n\n<登録済み>\n") + Field(registered, 1);
  for (int n : {31, 57})
    if (std::string v = Field(registered, n); !v.empty()) text += "\n" + v;
  text += J("\n\n<登録指定>\n") + name;
  for (const std::string* v : {&url, &date})
    if (!v->empty()) text += "\n" + *v;
  return platform::MsgBox(text, J("上書き確認"), platform::MB_YESNOCANCEL);
}

}  // namespace

RegistrationResult RegisterTemplates(TemplateList& templates, const std::vector<int>& selectedRows,
                                     platform::StringList& titles, const AccountAsk& ask) {
  RegistrationResult result;
  std::vector<int> rows = selectedRows;
  // Sorted and without duplicates, so each row is handled once, in list order.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int i : rows) {
    if (i < 0 || static_cast<std::size_t>(i) >= templates.lines.Count()) continue;
    const std::size_t row = static_cast<std::size_t>(i);
    const std::string name = templates.names[row];
    // A line without a name (damaged, such as "Seikei=" alone) is no title,
    // and its address must not lead it over a registered one.
    if (name.empty()) {
      platform::MsgBox(J("ﾀｲﾄﾙ名がありません。"), J("確認"), platform::MB_OK);
      continue;
    }
    const std::string url = templates.urls[row];
    const int byName = FindTitleIndex(titles, name);
    // Prefixed with Seikei= so it lines up with the template line in CompareTemplateRecord; with
    // no title of that name it is the key alone.
    const std::string registered =
        std::string(kSeikeiKey) + (byName >= 0 ? titles[static_cast<std::size_t>(byName)] : std::string());
    const int byUrl = url.empty() ? -1 : FindTitleIndex(titles, url);
    const int diff = CompareTemplateRecord(registered, templates.lines[row]);
    // A title line is the template line without its Seikei= key.
    auto record = [&] { return templates.lines[row].substr(kSeikeiKey.size()); };

    if (byName < 0 && byUrl < 0) {
      if (FillTemplateAccount(templates, i, name, ask)) {
        titles.Add(record());
        result.panel = name + J("を新規登録しました");
        ++result.count;
      }
      continue;
    }
    // Found by address only: when the title at that address has a kind starting with W, or TV, the
    // template is added as a new title beside it; any other kind goes to the overwrite question.
    if (byName < 0) {
      const std::string kind = Field(titles[static_cast<std::size_t>(byUrl)], 30);
      if ((!kind.empty() && kind[0] == 'W') || kind == "TV") {
        titles.Add(record());
        result.panel = name + J("を新規登録しました");
        ++result.count;
        continue;
      }
    } else if (diff == 0 || diff == 10 || diff == 11) {
      result.panel = name + J("は登録済みです");
      continue;
    } else if (diff == 1) {
      titles[static_cast<std::size_t>(byName)] = record();
      result.panel = name + J("を更新しました");
      ++result.count;
      continue;
    }

    const std::size_t target = static_cast<std::size_t>(byName >= 0 ? byName : byUrl);
    const int answer = AskOverwrite(name, url, templates.dates[row], titles[target]);
    // Cancel stops the whole loop, leaving later rows unregistered; No skips only this row.
    if (answer == platform::IDCANCEL) break;
    if (answer != platform::IDYES) continue;
    if (!FillTemplateAccount(templates, i, name, ask)) continue;
    const std::string oldName = TitleNameOf(titles[target]);
    titles[target] = record();
    // The title written over, found by its address, may have had another name.
    FollowTitleRename(titles, target, oldName);
    result.panel = name + J("を上書き登録しました");
    ++result.count;
  }
  // The panel holds the last row's message, or a count when more than one title was registered.
  if (result.count > 1) result.panel = std::to_string(result.count) + J("個のﾀｲﾄﾙを登録しました");
  return result;
}
