// Makes a data folder holding what a user keeps after years of use, for
// trying the program at that size: 3,000 web titles pointing at a local
// server, 200 POP3 accounts, 100,000 message IDs of the last reception,
// 3,000 update-check entries, 20,000 stored documents in the user folder
// (one of them with an index of 50,000 headings) and an error log of 50 MB.
// Usage: bench_make_scale_folder FOLDER [PORT] [TITLES] [DOCUMENTS] [patrol|unchanged]
// With "patrol" every title is checked and the program patrols them all at
// start-up and quits afterwards. "unchanged" does the same and writes the
// pages into FOLDER/www (to be served at PORT), dated 2000/01/01 00:00:00
// UTC, with update-check entries that hold that date and a check time of now:
// the patrol, which fetches updated pages only, finds every page unchanged.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include <filesystem>
#include <string>

#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TitleKinds.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"
#include "titles/MailAccounts.h"
#include "titles/TitleRecord.h"

namespace {

void Write(const std::string& path, const std::string& text, long age) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    perror(path.c_str());
    exit(1);
  }
  // Oldest first: documents made one a minute.
  struct timeval times[2];
  times[0].tv_sec = times[1].tv_sec = 1700000000 + age * 60;
  times[0].tv_usec = times[1].tv_usec = 0;
  utimes(path.c_str(), times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FOLDER [PORT] [TITLES] [DOCUMENTS]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string port = argc > 2 ? argv[2] : "8080";
  const int titles = argc > 3 ? atoi(argv[3]) : 3000;
  const int docs = argc > 4 ? atoi(argv[4]) : 20000;
  std::filesystem::create_directories(dir + "/USER");
  workDir = dir;

  ResetApp();
  SetDefaultSettings();
  AppState& a = App();
  a.settingsFilePath = platform::JoinPath(dir, "Folivant.ini");
  a.NotForPalm = "1";
  const std::string mode = argc > 5 ? argv[5] : "";
  const bool unchanged = mode == "unchanged";
  const bool patrol = mode == "patrol" || unchanged;
  std::string checked;
  for (int i = 0; i < titles; ++i) {
    TitleRecord r = NewTitleRecord(J("巡回タイトル") + std::to_string(i), 45000.5);
    r.WebKubun = "1";
    r.urlOrPath = "http://127.0.0.1:" + port + "/p" + std::to_string(i) + ".html";
    a.SeikeiList.Add(r.Compose());
    checked += "\t" + r.titleName;
  }
  if (patrol) {
    a.CheckedWeb = a.savedCheckedWeb = std::to_string(titles) + checked;
    // Patrol the web titles and quit; "unchanged" fetches updated pages only.
    a.WebMailOption = unchanged ? "1\t0\t0\t0\t1\t0\t0\t1\t0\t" : "1\t0\t0\t0\t1\t";
    a.KidouOption = "1\t";
  }
  for (int i = 0; i < 200; ++i) {
    AccountFields f;
    f.name = J("アカウント") + std::to_string(i);
    f.server = "127.0.0.1";
    f.port = "1";
    f.user = "user" + std::to_string(i);
    f.password = "secret";
    a.mailAccountList.Add(ComposeAccount(f));
  }
  for (int i = 0; i < 100000; ++i) a.receivedIdList.Add("UIDL-" + std::to_string(1000000 + i) + "-0123456789abcdef");
  constexpr time_t kPageTime = 946684800;  // 2000/01/01 00:00:00 UTC
  const std::string checkedAt = unchanged ? platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", platform::Now())
                                          : std::string("2024/03/05 07:08:09");
  std::string date = "Sat, 01 Jan 2000 00:00:00 GMT";
  if (unchanged) {
    // As the update check stores a Last-Modified time: local time.
    const time_t t = kPageTime;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[40];
    snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    date = buf;
  }
  for (int i = 0; i < titles; ++i)
    a.lastModifiedList.Add("http://127.0.0.1:" + port + "/p" + std::to_string(i) + ".html\t" + date + "\t" +
                           checkedAt);
  if (unchanged) {
    std::filesystem::create_directories(dir + "/www");
    for (int i = 0; i < titles; ++i) {
      const std::string page = dir + "/www/p" + std::to_string(i) + ".html";
      Write(page, "<html><body><p>page " + std::to_string(i) + "</p></body></html>\r\n", 0);
      struct timeval times[2] = {{kPageTime, 0}, {kPageTime, 0}};
      utimes(page.c_str(), times);
    }
  }
  if (!SaveSettings()) {
    fprintf(stderr, "settings not written\n");
    return 1;
  }

  for (int i = 0; i < docs; ++i) {
    const std::string name = platform::SjisToUtf8(J("文書") + std::to_string(100000 + i)) + ".txt";
    Write(dir + "/USER/" + name, J("本文の一行目\r\n本文の二行目\r\n"), i);
  }
  // A document with an index of 50,000 headings.
  std::string text = "#!Quarn index 50000\r\n";
  std::string body;
  for (int i = 0; i < 50000; ++i) {
    text += std::to_string(50002 + 2 * i) + ":" + J("見出し") + std::to_string(i) + "\r\n";
    body += J("見出し") + std::to_string(i) + "\r\n" + J("本文") + "\r\n";
  }
  Write(dir + "/USER/" + platform::SjisToUtf8(J("索引の多い文書")) + ".txt", text + body, docs);

  // An error log of 50 MB.
  std::string entry = "2024/03/05 07:08:09\r\n" + J("ページを取得できません") + "\r\nhttp://127.0.0.1/\r\n" +
                      std::string(33, '-') + "\r\n";
  std::string log;
  while (log.size() < 50u * 1024 * 1024) log += entry;
  Write(dir + "/ErrLog.txt", log, docs);
  printf("%s: %d titles, %d documents\n", dir.c_str(), titles, docs);
  return 0;
}
