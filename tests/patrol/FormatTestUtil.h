// Shared by the format stage tests: a work folder where patrol documents are
// stored as text (no Palm device), a PatrolState with rows made from title
// records, and page files recorded as fetched in this run.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "patrol/FormatStage.h"
#include "patrol/PatrolState.h"
#include "patrol/WorkFiles.h"
#include "platform/DiskName.h"
#include "tests/docbuild/InstallFixture.h"

namespace format_test {

using Fields = std::initializer_list<std::pair<int, std::string>>;

struct FormatFixture {
  InstallFixture fx{"1"};
  PatrolState s;

  FormatFixture() {
    App().SeikeiList.Clear();
    for (const char* d : {"01", "02"}) std::filesystem::create_directories(fx.Path(d));
  }

  // A checked web row for a new title record (field 30 kind, 31 address).
  void AddRow(const std::string& title, const std::string& kind, const std::string& url, Fields fields = {}) {
    std::string rec = MakeTitle(title, fields);
    rec = SetAnsiStrItem(rec, kind, '\t', 30);
    rec = SetAnsiStrItem(rec, url, '\t', 31);
    auto field = [&](int n) { return FindAnsiStrItem(rec, '\t', n); };
    s.webTitleIndexList.Add(std::to_string(App().SeikeiList.Count()));
    App().SeikeiList.Add(rec);
    s.webTitleList.Add(title);
    s.webKindList.Add(kind);
    s.webUrlList.Add(url);
    s.webFollowLinksList.Add(field(32));
    s.webLinkSelectList.Add(field(55));
    s.webLinkNumbersList.Add(field(56));
    s.webLinkOrderList.Add(field(82));
    s.webEncodingList.Add(field(59));
    s.webChecked.push_back(true);
  }
  // The title's links as the fetch stage leaves them for RestoreTitleLinks.
  void SetLinks(const std::string& title, const std::vector<std::pair<std::string, std::string>>& links) {
    std::string urls = title + "\t", texts = title + "\t";
    for (const auto& [url, text] : links) urls += url + "\t", texts += text + "\t";
    s.links.subAllURLList.Add(urls);
    s.links.subAllURLtitleList.Add(texts);
  }
  // Writes a page file; recorded as fetched in this run unless told not.
  static void Write(const std::string& path, const std::string& body) {
    testing_support::WriteFile(path, body);
  }
  void TitlePage(const std::string& title, const std::string& html, bool thisRun = true) {
    Write(TitlePagePath(title), html);
    if (thisRun) s.fetchedPageFiles.Add(TitlePagePath(title));
  }
  void LinkPage(const std::string& url, const std::string& html, bool thisRun = true) {
    Write(LinkPagePath(url), html);
    if (thisRun) s.fetchedPageFiles.Add(LinkPagePath(url));
  }
  // The stored text of a document ("" when none was made).
  std::string Stored(const std::string& title) const {
    return testing_support::ReadFile(fx.Path("USER/" + platform::DiskFileName(deleteFileNameString(title), ".txt")));
  }
  static std::string Read(const std::string& path) { return testing_support::ReadFile(path); }
  std::size_t Documents() const { return StandInDocListRows().size(); }
};

}  // namespace format_test
