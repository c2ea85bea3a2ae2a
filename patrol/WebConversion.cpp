#include "patrol/WebConversion.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "docbuild/TextFormatter.h"
#include "html/HtmlToText.h"
#include "patrol/PatrolState.h"
#include "patrol/WorkFiles.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "titles/TitleRecord.h"

namespace {

// The record of the title at titleIndex. The link pages of a title are
// converted one after another by the same record: it is read once for them.
const TitleRecord& RecordAt(int titleIndex) {
  static const TitleRecord none;
  static std::string line;
  static TitleRecord record;
  const platform::StringList& titles = App().SeikeiList;
  if (titleIndex < 0 || static_cast<std::size_t>(titleIndex) >= titles.Count()) return none;
  const std::string& now = titles[static_cast<std::size_t>(titleIndex)];
  if (now != line || line.empty()) {
    record = TitleRecord::Parse(now);
    line = now;
  }
  return record;
}

void TraceLength(const char* step, std::size_t length) {
  if (!debugMode) return;
  TestLogInt(std::string(step) + "MainForm->editStrList->Text.Length()", static_cast<std::int32_t>(length));
}

bool SaveWorkText(std::string_view text, const std::string& path) {
  // The folder is made when the file could not be written for want of it.
  if (platform::WriteFileReplacing(path, text)) return true;
  if (errno != ENOENT) return false;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0 || ::mkdir(path.substr(0, slash).c_str(), 0755) != 0) return false;
  return platform::WriteFileReplacing(path, text);
}

}  // namespace

void ShowTextInView(std::string text) {
  if (FileHooks().SelectFontForText) FileHooks().SelectFontForText(text);
  SetEditorText(std::move(text));
}

bool SaveWorkLines(const platform::StringList& lines, const std::string& path) {
  std::string joined;
  return SaveWorkText(lines.TextIn(joined), path);
}

bool ListWorkFolderNames(std::unordered_set<std::string>& names) {
  names.clear();
  return platform::ListFolder(workDir, [&names](const char* name) {
    names.emplace(name);
    return true;
  });
}

void ConvertWebPageToText(PatrolState& state, int titleIndex, const std::string& title, int linkIndex,
                          const std::unordered_set<std::string>* workFolderNames, bool shownLater) {
  AppState& a = App();
  // The texts come again for every page: each is looked up once. Each soon
  // gives way to the next: the status bar shows what is current when it is
  // painted, not every one of them.
  static const std::string& kAuto = J("自動");
  static const std::string& kToSjis = J("漢字変換中1・・・・");
  static const std::string& kTagRules = J("タグ前処理中・・・・");
  static const std::string& kTags = J("HTMLタグ削除中・・・・");
  static const std::string& kShowing = J("画面更新中・・・・");
  static const std::string& kSaving = J("ファイル保存中・・・・");
  static const std::string& kSaved = J("ファイル保存終了");
  const TitleRecord& record = RecordAt(titleIndex);

  // 1. The ten grid rules (even empty ones), then the rules file's lines.
  state.tagRuleList.Clear();
  for (const TagRule& rule : RecordTagRules(record)) state.tagRuleList.Add(rule.from + '\t' + rule.to);
  const std::string rulesPath = TagRulesPath(title, linkIndex);
  const bool rulesListed = !workFolderNames || workFolderNames->contains(rulesPath.substr(rulesPath.find_last_of('/') + 1));
  if (rulesListed)
    for (const TagRule& rule : ReadTagRuleFileAt(rulesPath)) state.tagRuleList.Add(rule.from + '\t' + rule.to);

  // 2. The charset: the title's, or the page's own under "自動" or none (its
  // byte order mark before what its meta tag says).
  // The page's text is taken out of the list, which gets the converted text.
  std::string text = a.editStrList.ReleaseText();
  const std::string& field59 = record.encoding;
  const std::string charset = (field59.empty() || field59 == kAuto) ? AutoPageCharset(text) : field59;
  TestLogStr("c59", field59);
  TestLogStr("charSetHTML", charset);
  TraceLength("01", text.size());

  // 3. To Shift_JIS (names the converter does not know leave the text).
  ShowPassingStatus(kToSjis);
  // A charset whose text is left as it is (Shift_JIS itself) keeps the text
  // without a copy.
  if (ConvertsToShiftJis(charset)) text = ConvertTakenToShiftJis(std::move(text), charset);
  TraceLength("02", text.size());

  // 4. Table rules.
  ShowPassingStatus(kTagRules);
  if (!record.trToRule.empty() || !record.tableToRule.empty())
    text = AddTableRulesTaken(std::move(text), record.trToRule, record.tableToRule);
  TraceLength("03", text.size());

  // 5. Replacement rules on the HTML source, in order.
  for (const std::string& line : state.tagRuleList) {
    const std::string search = FindAnsiStrItem(line, '\t', 1);
    if (!search.empty()) text = ReplaceAllText(text, search, FindAnsiStrItem(line, '\t', 2));
  }
  TraceLength("04", text.size());

  // 6. Tags removed; the chosen charset decides the half-width kana pass.
  ShowPassingStatus(kTags);
  std::string plain = HtmlToPlainText(text, IsOn(record.showUrl) ? 1 : 0, a.lineStrLength, charset);
  // The page's storage takes the next page read.
  platform::KeepForNextRead(std::move(text));
  text = std::move(plain);
  TraceLength("05", text.size());
  a.editStrList.TakeText(std::move(text));

  // 7. Trailing blanks.
  TrimLineEnds(false);
  std::string joined;
  const std::string* const held = a.editStrList.HeldText();
  if (!held) joined = a.editStrList.Text();
  const std::string& converted = held ? *held : joined;
  TraceLength("06", converted.size());

  // 8-9. Shown, and kept as the pre-format text.
  ShowPassingStatus(kShowing);
  if (!shownLater) ShowTextInView(converted);
  else if (FileHooks().SelectFontForText) FileHooks().SelectFontForText(converted);
  ShowPassingStatus(kSaving);
  SaveWorkText(converted, PreFormatPath(title, linkIndex));
  ShowPassingStatus(kSaved);
}

void SaveConvertedText(const std::string& title) {
  ShowStatus(J("ファイル保存中・・・・"));
  SaveWorkLines(App().editStrList, PreFormatPath(title));
}
