#include "patrol/PageCheck.h"

#include <optional>

#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "importers/MailHeaders.h"
#include "patrol/DateMacros.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"

namespace {

constexpr TDateTime kSecond = 1.0 / 86400.0;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The title name of a template line: item 1 after "Seikei=".
std::string LineName(const std::string& line) { return SubStr(FindAnsiStrItem(line, '\t', 1), 8, 0x7fffffff); }

bool Skipped(const std::string& address) {
  return address.empty() || StartsWith(address, "https") || StartsWith(address, niftyForumUrl()) ||
         StartsWith(address, mixiRootUrl()) || StartsWith(address, folomySiteUrl()) ||
         StartsWith(address, businessSpaceAltUrl()) || !StartsWith(address, "http:");
}

}  // namespace

void CheckWebPages(WebFetcher& form) {
  const std::string path = platform::JoinPath(workDir, "Template.tpl");
  platform::StringList templateLineList;
  // A link to a template file kept elsewhere is that file.
  if (!platform::FileExists(path) || !templateLineList.LoadFromFile(path)) {
    platform::MsgBox(J("Template.tplが見つかりません。"), "", platform::MB_OK);
    return;
  }
  form.HTTP2.SetHttp10(true);
  if (!ApplyProxySet(form.HTTP2, App().ProxySet)) {
    platform::MsgBox(J("Proxy設定のポート番号が正しくありません。"), J("エラー"), platform::MB_OK);
    return;
  }
  platform::StringList failedUrlList;
  {
    SetBusyCursor(true);
    struct RestoreCursor {
      ~RestoreCursor() { SetBusyCursor(false); }
    } restore;
    const std::size_t n = templateLineList.Count();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& line = templateLineList[i];
      ShowStatus(std::to_string(i + 1) + "/" + std::to_string(n) + LineName(line));
      const std::string address = FindAnsiStrItem(line, '\t', 31);
      if (Skipped(address)) continue;
      const std::string option = FindAnsiStrItem(line, '\t', 62);
      const std::optional<std::string> target = ExpandDateMacros(address);
      if (!target) {
        platform::HttpResult bad;
        bad.error = J("日付マクロが正しくありません");
        form.LogFailure(address, bad);
        failedUrlList.Add(address);
        continue;
      }
      for (int attempts = 1;; ++attempts) {
        const TDateTime start = platform::Now();
        const platform::HttpResult r = form.HTTP2.Get(*target + option);
        bool success = false;
        if (r.ok) {
          success = !r.body.empty();
          form.fetchErrorCode = success ? 0 : 9999;
        } else if (r.code == 200) {
          // The server answered "200 OK" and the page failed after it (cut
          // short of its Content-Length, stalled, too large): the page is there.
          success = true;
          form.fetchErrorCode = 0;
        } else {
          form.LogFailure(*target, r);
          failedUrlList.Add(address);
        }
        if (success || attempts >= 2) break;
        form.ShowRetry(attempts);
        if (platform::Now() - start > 60 * kSecond) break;
        form.waitUntil(platform::Now() + PauseLeft(start, 2.0) * kSecond);
      }
    }
  }
  if (failedUrlList.Empty()) return;
  for (std::size_t i = 0; i < templateLineList.Count();) {
    ShowStatus(std::to_string(i + 1) + "/" + std::to_string(templateLineList.Count()));
    const std::string& line = templateLineList[i];
    const std::string address = FindAnsiStrItem(line, '\t', 31);
    if (failedUrlList.IndexOf(address) >= 0 &&
        platform::MsgBox(CutOnCharBoundary(LineName(line), 500) + "\n" + address + J("\nを削除します。"), "",
                         platform::MB_YESNO) == platform::IDYES) {
      templateLineList.Delete(i);
      continue;
    }
    ++i;
  }
  // A template file that is a link (to one kept in a shared or synchronised
  // folder) is written where it leads, and the link stays a link; a file the
  // user made read-only keeps its text, as with the title update.
  const std::string target = platform::FollowedLink(path);
  if (platform::IsReadOnlyFile(target) || !templateLineList.SaveToFile(target))
    platform::MsgBox(J("Template.tplを書き込めませんでした。"), J("エラー"), platform::MB_OK);
}

void WebPageCheckW1Click() {
  WebFetcher form;
  CheckWebPages(form);
}
