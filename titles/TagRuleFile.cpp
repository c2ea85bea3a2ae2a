// The per-title tag-rule file: grid rows 11 to 50 of a title's tag rules.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/Helpers.h"
#include "core/Globals.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "titles/TitleRecord.h"

std::string TagRuleFilePath(const std::string& titleName) {
  return platform::JoinPath(workDir, platform::DiskFileName(deleteFileNameString(titleName) + "HTML2TXT", ".txt"));
}

namespace {
// Item 1 and item 2 of every line.
std::vector<TagRule> RulesOfLines(const platform::StringList& lines) {
  std::vector<TagRule> rows;
  for (const std::string& line : lines)
    rows.push_back(TagRule{FindAnsiStrItem(line, '\t', 1), FindAnsiStrItem(line, '\t', 2)});
  return rows;
}

// The lines of the rules file at path; false when it cannot be read. A file
// written with an editor here (UTF-8, perhaps with a byte-order mark) reads
// as its Shift_JIS form, the form of the pages its rules are matched in.
bool LoadRuleLines(const std::string& path, platform::StringList& lines) {
  auto data = platform::ReadWholeFile(path);
  if (!data) {
    lines.Clear();
    return false;
  }
  // A file the dialog wrote is Shift_JIS, which reads as UTF-8 as well where
  // its only characters past ASCII are half-width kana two by two ("ﾊｲ" would
  // read as U+02B2, "ﾎｱ" as "α"). Japanese in UTF-8 takes three bytes a
  // character: a file with no such character and no byte-order mark stays as
  // it was written.
  const bool marked = data->starts_with("\xEF\xBB\xBF") || data->starts_with("\xFF\xFE") ||
                      data->starts_with("\xFE\xFF");
  const bool longCharacters = std::any_of(data->begin(), data->end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0xE0;
  });
  lines.TakeText(marked || longCharacters ? RecordFileToShiftJis(*data) : std::move(*data));
  return true;
}
}  // namespace

std::vector<TagRule> ReadTagRuleFile(const std::string& titleName, bool* unreadable) {
  const std::string path = TagRuleFilePath(titleName);
  platform::StringList lines;
  const bool read = LoadRuleLines(path, lines);
  if (unreadable) *unreadable = !read && platform::FileExists(path);
  std::vector<TagRule> rows = RulesOfLines(lines);
  // Blank lines (in a file kept by hand) hold no rule: they take no row, or
  // they would push the rules after them out of the grid, and a registration
  // would drop those.
  std::erase_if(rows, [](const TagRule& row) { return row.from.empty() && row.to.empty(); });
  if (rows.size() > static_cast<std::size_t>(kFileTagRules)) rows.resize(kFileTagRules);
  return rows;
}

std::vector<TagRule> ReadTagRuleFileAt(const std::string& path) {
  platform::StringList lines;
  if (!LoadRuleLines(path, lines)) return {};
  return RulesOfLines(lines);
}

bool WriteTagRuleFile(const std::string& titleName, const std::vector<TagRule>& rows) {
  const std::string path = TagRuleFilePath(titleName);
  std::string text;
  int n = 0;
  for (const TagRule& row : rows) {
    if (n++ >= kFileTagRules) break;
    std::string from = DeleteTabCrLf(row.from);
    if (from.empty()) continue;
    text += from;
    text += '\t';
    text += DeleteTabCrLf(row.to);
    text += "\r\n";
  }
  if (text.empty()) {
    if (platform::FileExists(path)) ::unlink(path.c_str());
    return true;
  }
  // Rules as the file holds them already are not written again: a title
  // registered for a change of its boxes alone is stored on a full disk too.
  if (platform::ReadRegularFile(path) == text) return true;
  if (platform::WriteFileAtomic(path, text)) return true;
  const int err = errno;
  std::size_t slash = path.find_last_of('/');
  platform::MsgBox(platform::FileNameToSjis(slash == std::string::npos ? path : path.substr(slash + 1)) +
                       J(" を保存できません。\n") + platform::SystemErrorText(err) + J("。"),
                   J("エラー"), platform::MB_OK);
  return false;
}
