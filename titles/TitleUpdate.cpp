#include "titles/TitleUpdate.h"

#include <unistd.h>

#include <vector>

#include "core/Helpers.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Status.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "titles/TemplateRegistration.h"
#include "titles/TitleRenames.h"

namespace {

constexpr std::string_view kSeikeiKey = "Seikei=";

bool IsSeikeiLine(std::string_view line) { return line.compare(0, kSeikeiKey.size(), kSeikeiKey) == 0; }

std::string Field(std::string_view line, int n) { return FindAnsiStrItem(line, '\t', n); }

bool StartsWithHttp(std::string_view s) {
  if (s.size() < 4) return false;
  static constexpr char kHttp[] = "http";
  for (int i = 0; i < 4; ++i) {
    char c = s[static_cast<std::size_t>(i)];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHttp[i]) return false;
  }
  return true;
}

// The keys of an outer (compared) record: a date with "." in it counts as empty.
KoshinKeys OldKeysOf(std::string_view line) {
  KoshinKeys k = KoshinKeysOf(line);
  if (k.date.find('.') != std::string::npos) k.date.clear();
  return k;
}

}  // namespace

KoshinKeys KoshinKeysOf(std::string_view line) {
  KoshinKeys k;
  // Cut with every character kept.
  k.name = std::string(CutShiftJisHead(SubStr(Field(line, 1), 8, 1 << 30), 1000));
  k.key = Field(line, 31) + Field(line, 62);
  k.date = Field(line, 57);
  return k;
}

std::string PastedLineRecord(std::string_view title, std::string_view url) {
  return std::string(kSeikeiKey) + std::string(title) +
         "\t0\t1\t0\t0\t1\t1\t0\t\t\t1\t0\t\t20\t\t\t0\t0\t0\t4\t\t1\t1\t0\t0\t2\t0\t0\t0\t1\t" + std::string(url) +
         "\t0\t0\t\t0\t\t\t\t\t1\t1\t1\t1\t1\t1\t1\t0\t0\t0\t0\t0\t\t\t\t\t\t\t";
}

platform::StringList RecordsFromPastedText(std::string_view text) {
  platform::StringList lines, out;
  lines.SetText(text);
  for (const std::string& line : lines) {
    const std::string title = Field(line, 1);
    const std::string url = Field(line, 2);
    if (!title.empty() && !StartsWithHttp(title) && StartsWithHttp(url)) out.Add(PastedLineRecord(title, url));
  }
  return out;
}

std::string UpdateQuestionText(const KoshinKeys& o, const KoshinKeys& n) {
  std::string text = o.name + J("を更新しますか？") + "\r\n\r\n" + J("<登録済み内容>") + "\r\n" + o.name + "\r\n";
  for (const std::string* v : {&o.key, &o.date})
    if (!v->empty()) text += *v + "\r\n";
  text += "\r\n" + J("<更新指定内容>") + "\r\n" + n.name + "\r\n";
  for (const std::string* v : {&n.key, &n.date})
    if (!v->empty()) text += *v + "\r\n";
  return text;
}

std::string UpdateCaption(int mode, const std::string& path, std::size_t lineCount) {
  return J(mode == 1 ? "ﾀｲﾄﾙ更新 - " : "ﾃﾝﾌﾟﾚｰﾄ更新 - ") + FileNameSjis(path) + " - " + std::to_string(lineCount) +
         J("件");
}

bool BackupSettingsFile(const std::string& folder) {
  // A settings file named in other case alone ("FOLIVANT.INI") is the one
  // the start-up read when nothing has the exact name.
  const std::string source = SettingsFileIn(folder);
  const std::string backup = platform::JoinPath(folder, "FolivantBak.ini");
  if (!platform::FileExists(source) || platform::FileExists(backup)) return false;
  const auto data = platform::ReadWholeFile(source);
  if (!data) return false;
  if (platform::WriteFileAtomic(backup, *data, 0600)) return true;
  // No room for a copy (a full disk): the backup takes the file itself
  // under its second name, which needs none. The settings are written
  // through a new file renamed over the first name, so the backup keeps what
  // it holds now. A link is not taken this way: it would lead to the new
  // settings.
  return platform::IsRegularFile(source) && ::link(source.c_str(), backup.c_str()) == 0;
}

bool TitleUpdateRun::LoadUpdateTemplate(const std::string& path) {
  updateTemplateLines.Clear();
  templateUnreadable_ = false;
  if (!platform::FileExists(path)) return false;
  const std::optional<std::string> data = platform::ReadWholeFile(path);
  templateUnreadable_ = !data;
  // A file saved in UTF-8 is read in Shift_JIS (and written back so).
  updateTemplateLines.TakeText(RecordFileToShiftJis(data.value_or(std::string())));
  if (mode_ == 1) {
    auto& v = updateTemplateLines.Lines();
    std::erase_if(v, [](const std::string& line) { return !IsSeikeiLine(line); });
  }
  return true;
}

void TitleUpdateRun::FillLists(const platform::StringList& titles, std::string_view editorText) {
  OldTemplateList.Clear();
  newTemplateList.Clear();
  if (mode_ == 1) {
    OldTemplateList = titles;
    newTemplateList = updateTemplateLines;
  } else if (mode_ == 3) {
    OldTemplateList = updateTemplateLines;
    newTemplateList = titles;
  } else {
    OldTemplateList = updateTemplateLines;
    newTemplateList = RecordsFromPastedText(editorText);
  }
}

int TitleUpdateRun::AskRecordUpdate(const KoshinKeys& oldKeys, const KoshinKeys& newKeys) {
  if (koshinAnswer == kKoshinYesToAll) return kKoshinYes;
  koshinAnswer = confirm ? confirm(UpdateQuestionText(oldKeys, newKeys)) : kKoshinNo;
  TestLogInt("ret", koshinAnswer);
  return koshinAnswer;
}

int TitleUpdateRun::UpdateLoop() {
  int count = 0;
  int ret = -1;
  // The source records and their keys, read once: the loop changes only the
  // compared list, and thousands of titles against a template file would
  // otherwise read every source record again for each compared one.
  struct Source {
    std::string line;
    KoshinKeys keys;
  };
  std::vector<Source> sources;
  sources.reserve(newTemplateList.Count());
  for (const std::string& entry : newTemplateList) {
    std::string nw = mode_ == 3 ? std::string(kSeikeiKey) + entry : entry;
    if (!IsSeikeiLine(nw)) continue;
    KoshinKeys keys = KoshinKeysOf(nw);
    // A record without a name (a damaged line, such as "Seikei=" and a TAB)
    // is no title: found by its address it would take the name away from
    // the title it replaced, as registering such a template is refused.
    if (keys.name.empty()) continue;
    sources.push_back({std::move(nw), std::move(keys)});
  }
  const int total = static_cast<int>(OldTemplateList.Count());
  for (int i = 0; i < total; ++i) {
    if (ret == kKoshinStop) break;
    ret = kKoshinNo;
    if (progress) progress(i, total);
    const std::size_t oi = static_cast<std::size_t>(i);
    const std::string old = mode_ == 1 ? std::string(kSeikeiKey) + OldTemplateList[oi] : OldTemplateList[oi];
    if (!IsSeikeiLine(old)) continue;  // other lines of a template file stay as they are
    const KoshinKeys ok = OldKeysOf(old);
    TestLogStr("KoshinCheck", ok.name);
    for (const Source& source : sources) {
      const std::string& nw = source.line;
      const KoshinKeys& nk = source.keys;
      bool ask = false;
      if (ok.name == nk.name) {
        if (ok.date.empty() && nk.date.empty())
          ask = false;
        else if (mode_ == 1 && !ok.date.empty() && nk.date.empty())
          ask = false;
        else if (ok.date.empty() || nk.date.empty())
          ask = true;
        else
          ask = ok.date < nk.date;
        TestLogStr("KoshinCheck1", nk.name);
      } else if (!ok.key.empty() && ok.key == nk.key) {
        ask = true;
        TestLogStr("KoshinCheck2", nk.key);
      } else {
        continue;
      }
      if (ask) ret = AskRecordUpdate(ok, nk);
      if (ask && (ret == kKoshinYes || ret == kKoshinYesToAll)) {
        std::string replacement = nw;
        const std::string id = Field(OldTemplateList[oi], 60);
        const std::string password = Field(OldTemplateList[oi], 61);
        if (mode_ == 1) {
          // The user's login stays with the title.
          if (!id.empty()) {
            replacement = SetAnsiStrItem(replacement, id, '\t', 60);
            replacement = SetAnsiStrItem(replacement, password, '\t', 61);
          }
          OldTemplateList[oi] = replacement.substr(kSeikeiKey.size());
        } else {
          // A template never carries a user's login: it asks for the account.
          if (!id.empty() || !Field(replacement, 60).empty() || !Field(replacement, 61).empty()) {
            replacement = SetAnsiStrItem(replacement, "?", '\t', 60);
            replacement = SetAnsiStrItem(replacement, "", '\t', 61);
          }
          OldTemplateList[oi] = replacement;
        }
        ++count;
      }
      break;
    }
  }
  return count;
}

int TitleUpdateRun::AdditionLoop() {
  int count = 0;
  int ret = -1;
  const std::size_t n = OldTemplateList.Count();
  const int total = static_cast<int>(newTemplateList.Count());
  for (int i = 0; i < total; ++i) {
    if (ret == kKoshinStop) break;
    ret = kKoshinNo;
    if (progress) progress(i, total);
    const std::string nw = newTemplateList[static_cast<std::size_t>(i)];
    const KoshinKeys nk = KoshinKeysOf(nw);
    TestLogStr("NewTitle", nk.name);
    TestLogStr("NewUrl", nk.key);
    int asked = -1;
    for (std::size_t j = 0; j < n; ++j) {
      const std::string& old = OldTemplateList[j];
      if (IsSeikeiLine(old)) {
        const KoshinKeys ok = OldKeysOf(old);
        if (ok.name == nk.name) break;
        if (!ok.key.empty() && ok.key == nk.key) {
          ret = AskRecordUpdate(ok, nk);
          asked = static_cast<int>(j);
          break;
        }
      }
      if (j == n - 1) {
        const int answer = platform::MsgBox(nk.name + J("を追加しますか？"), J("追加確認"),
                                            platform::MB_YESNOCANCEL);
        if (answer == platform::IDYES) {
          OldTemplateList.Add(nw);
          ++count;
        } else if (answer == platform::IDCANCEL) {
          ret = kKoshinStop;
        }
      }
    }
    if (asked >= 0 && (ret == kKoshinYes || ret == kKoshinYesToAll)) {
      OldTemplateList[static_cast<std::size_t>(asked)] = nw;
      ++count;
    }
  }
  return count;
}

int FinishTitleUpdate(int mode, int count, const std::string& templatePath) {
  if (count == 0) {
    platform::MsgBox(J("更新対象はありませんでした。"), J("更新終了"), platform::MB_OK);
    return 1;
  }
  std::string text = std::to_string(count) + J("件更新されました。\n\n");
  text += mode == 3 ? FileNameSjis(templatePath) + J("を保存しますか？") : J("内容を保存しますか？");
  return platform::MsgBox(text, J("保存確認"), platform::MB_YESNO) == platform::IDYES
             ? 0
             : 1;
}

int TitleUpdateRun::Run(const std::string& templatePath, platform::StringList& titles, std::string_view editorText) {
  TestLogInt("KoshinMode", mode_);
  TestLogStr("OpenFileName", platform::Utf8ToSjis(templatePath));
  LoadUpdateTemplate(templatePath);
  if (loaded) loaded(templatePath, updateTemplateLines.Count());
  if (templateUnreadable_) {
    // Not a file without newer templates: said, and nothing is compared.
    platform::MsgBox(FileNameSjis(templatePath) + J("を読めませんでした。"), J("エラー"), platform::MB_OK);
    return 0;
  }
  FillLists(titles, editorText);
  TestLogInt("OldTemplateList->Count", static_cast<std::int32_t>(OldTemplateList.Count()));
  const int count = mode_ == 4 ? AdditionLoop() : UpdateLoop();
  if (progress) {
    const int max = static_cast<int>(mode_ == 4 ? newTemplateList.Count() : OldTemplateList.Count());
    progress(max, max);
  }
  if (FinishTitleUpdate(mode_, count, templatePath) != 0) return 0;
  if (mode_ == 1) {
    BackupSettingsFile(workDir);
    // A title given the name of its template stays selected for patrol.
    FollowTitleRenames(titles, OldTemplateList);
    titles = OldTemplateList;
    return count;
  }
  // A template file that is a link (to one kept in a shared or synchronised
  // folder) is written where it leads, and the link stays a link; renamed
  // over the link, the new text would replace it and the file it led to
  // would keep the old one. A file the user made read-only keeps its text.
  const std::string target = platform::FollowedLink(templatePath);
  if (platform::IsReadOnlyFile(target) || !OldTemplateList.SaveToFile(target)) {
    platform::MsgBox(FileNameSjis(templatePath) + J("を保存できませんでした。"), J("エラー"),
                     platform::MB_OK);
    return 0;
  }
  return count;
}
