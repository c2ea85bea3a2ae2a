#include "boards/FolomyTemplate.h"

#include <QAction>
#include <unordered_set>

#include "boards/CommunityRecords.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/MainForm.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "docbuild/TextFormatter.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Sjis.h"
#include "titles/TitleRecord.h"

namespace {

constexpr std::string_view kCommunityMarker = "<./?m=pc&a=page_c_home&target_c_commu_id=";

// The text without its first and its last character (whole characters, so a
// double-byte bracket is dropped whole); empty for one or two characters.
std::string WithoutEnclosingCharacters(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t first = platform::SjisCharLen(text, 0);
  std::size_t last = 0;
  platform::ForEachSjisChar(text, [&last](std::size_t at, std::size_t) { last = at; });
  return last > first ? std::string(text.substr(first, last - first)) : std::string();
}

}  // namespace

platform::StringList BuildFolomyTemplate(const platform::StringList& input, TDateTime now) {
  const std::string& forumMarker = J("＜フォーラム名＞");
  platform::StringList out;
  std::unordered_set<std::string> urls;
  std::string foloName;
  for (std::size_t i = 0; i < input.Count(); ++i) {
    const std::string& line = input[i];
    if (line.compare(0, forumMarker.size(), forumMarker) == 0) {
      // A marker among the last two lines has no name line: no forum name.
      foloName = i + 2 < input.Count() ? WithoutEnclosingCharacters(input[i + 2]) : std::string();
      TestLogStr("foloName", foloName);
    }
    const std::size_t at = platform::SjisFind(line, kCommunityMarker);
    if (at == std::string_view::npos || at == 0) continue;

    const std::string name = DeleteTabCrLf(TrimLeadingBlanks(std::string_view(line).substr(0, at)));
    const std::size_t idStart = at + kCommunityMarker.size();
    const std::size_t idEnd = platform::SjisFind(line, ">", idStart);
    const std::string strId =
        DeleteTabCrLf(idEnd == std::string_view::npos ? std::string() : line.substr(idStart, idEnd - idStart));
    TestLogStr("strId", strId);

    const bool named = platform::SjisFind(platform::SjisToLowerAscii(name), foloName) != std::string_view::npos;
    const std::string strTitle = named ? name : platform::SjisToLowerAscii(foloName) + "_" + name;
    const std::string strUrl = folomyTopicListPrefix() + strId;
    TestLogStr("strTitle", strTitle);
    TestLogStr("strUrl", strUrl);
    if (!urls.insert(strUrl).second) continue;  // the first line of an id wins
    out.Add("Seikei=" + FolomyTitleLine(strTitle, strId, now));
  }
  return out;
}

std::string FolomyCommunityListPath() { return platform::JoinPath(workDir, "USER/folomy_会議室.txt"); }
std::string FolomyTemplatePath() { return platform::JoinPath(workDir, "folomy.tpl"); }

void folomy1Click() {
  const TDateTime now = platform::Now();
  TestLogStr("e57", platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now));
  std::size_t count = 0;
  platform::StringList input;
  // A list saved in UTF-8 or UTF-16 by an editor is read in Shift_JIS: read
  // as it stood, its forum-name lines were never found and its community
  // names were cut and lower-cased as if they were Shift_JIS.
  if (const std::optional<std::string> data = platform::ReadWholeFile(FolomyCommunityListPath())) {
    input.TakeText(RecordFileToShiftJis(*data));
    const platform::StringList lines = BuildFolomyTemplate(input, now);
    if (!lines.SaveToFile(FolomyTemplatePath())) {
      platform::MsgBox(J("folomy.tplを保存できませんでした。"), J("エラー"), platform::MB_OK);
      return;
    }
    count = lines.Count();
  }
  platform::MsgBox(J("テンプレート作成終了。") + "\n" + J("件数：") + std::to_string(count), J("終了"),
                   platform::MB_OK);
}

void ConnectFolomyTemplateCommand(TMainForm& form) {
  if (QAction* item = form.Item("folomy1"))
    QObject::connect(item, &QAction::triggered, &form, [] { platform::RunGuarded(&folomy1Click); });
}
