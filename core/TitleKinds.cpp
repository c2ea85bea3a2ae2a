/*
 * Fills the title-kind and sample-title lists in App(), supplies the built-in title records and
 * log profiles, and imports sample titles from Template.tpl. The import keeps only records whose
 * names are in sampleTitleList, so BuildTitleKindList must run first. Records are tab-separated
 * Shift_JIS lines whose first item is the name; the kind and sample literals pass through J before
 * they are stored. TakeLogProfiles reads SeikeiList, so it sees imported titles only when it runs
 * after the import.
 */
#include "core/TitleKinds.h"

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Globals.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"

void BuildTitleKindList() {
  // Each kind is a name, a code and two more columns, which kinds without them leave empty.
  static const char* const kKinds[] = {
      "通常文書\t\t\t",
      "File-一般\tF\t\t",
      "File-CMNﾛｸﾞ\tFC\t\t",
      "Web-一般\t1\t\t",
      "Web-Browser\tB\t\t",
      "Web-天気予報\tW\t\t",
      "Web-RSS\tRSS\t\t",
      "Web-folomy\tfolomy\t\t",
      "Web-mixi\tmixi\t\t",
      "File-niftyﾌｫｰﾗﾑﾛｸﾞ(TTY)\tFN\t\t",
      "File-niftyｸﾘｯﾋﾟﾝｸﾞﾛｸﾞ(TTY)\tFNC\t\t",
      "Web-@niftyﾌｫｰﾗﾑ(SemiOpen)\tno:\t1\t2",
      "Web-@niftyﾌｫｰﾗﾑ(Close)\tns:\t1\t2",
      "Web-@niftyﾌｫｰﾗﾑ(SemiOpen1)\tno1:\t1\t2",
      "Web-@niftyﾌｫｰﾗﾑ(Close1)\tns1:\t1\t2",
      "Web-@niftyﾌｫｰﾗﾑ(SemiOpen2)\tno2:\t1\t2",
      "Web-@niftyﾌｫｰﾗﾑ(Close2)\tns2:\t1\t2",
      "Web-@nifty先行ﾌｫｰﾗﾑ(Open)\topen:\t0\t3",
      "Web-@nifty先行ﾌｫｰﾗﾑ(SemiOpen)\tsemiopen:\t0\t3",
      "Web-@nifty先行ﾌｫｰﾗﾑ(Close)\tclose:\t1\t3",
      "Web-@nifty先行ﾌｫｰﾗﾑ(Open1)\topen1:\t0\t3",
      "Web-@nifty先行ﾌｫｰﾗﾑ(SemiOpen1)\tsemiopen1:\t0\t3",
      "Web-@nifty先行ﾌｫｰﾗﾑ(Close1)\tclose1:\t1\t3",
  };
  static const char* const kSamples[] = {
      "日経 主要ニュース", "朝日 社説",          "夕刊フジ 芸能",           "スポニチ サッカー",
      "日刊スポーツ 野球", "サンスポ 競馬", "天気予報_東京都・千代田区",
  };
  AppState& a = App();
  // Clearing first makes a second call rebuild the lists instead of appending duplicates.
  a.titleKindList.Clear();
  for (const char* k : kKinds) a.titleKindList.Add(J(k));
  a.sampleTitleList.Clear();
  for (const char* s : kSamples) a.sampleTitleList.Add(J(s));
}

void AddBuiltInTitles(platform::StringList& seikeiList) {
  seikeiList.Add("Document\t1\t1\t1\t0\t1\t1\t1\t\t\t0\t0\t\t15\t");
  seikeiList.Add("DocumentA\t1\t1\t0\t0\t1\t1\t1\t\t\t0\t0\t\t10\t");
  seikeiList.Add("AsDocument\t0\t0\t0\t0\t0\t1\t1\t\t\t0\t0\t\t10\t");
}

const std::string& DefaultNiftyLogProfile() {
  static const std::string p = "NiftyLog\t1\t1\t0\t0\t1\t1\t1\t\t\t0\t0\t\t\t\t\t0\t0\t0\t4\t\t1\t1\t0\t1\t1\t0\t0\t";
  return p;
}

void TakeLogProfiles() {
  AppState& a = App();
  a.niftyLogProfile = DefaultNiftyLogProfile();
  a.cmnLogProfile.clear();
  // Later matches overwrite earlier ones, so the last record of each name wins; without either
  // name the defaults set above stay.
  for (const std::string& record : a.SeikeiList) {
    const std::string name = FindAnsiStrItem(record, '\t', 1);
    if (name == "NiftyTTY_LOG")
      a.niftyLogProfile = record;
    else if (name == "CMN_LOG")
      a.cmnLogProfile = record;
  }
}

bool NeedsSampleTitleImport() {
  const AppState& a = App();
  // With only the three built-in titles Count() is 3 and a version change imports; a fourth title
  // stops it.
  return a.OldVersion != a.NewVersion && a.SeikeiList.Count() <= 3;
}

int ImportSampleTitles() {
  AppState& a = App();
  const auto bytes = platform::ReadWholeFile(platform::JoinPath(workDir, "Template.tpl"));
  // Returns before touching any list, so a missing or unreadable template leaves SeikeiList and
  // the selections as they were.
  if (!bytes) return -1;
  // A template file saved in UTF-8 gives its sample titles in Shift_JIS.
  platform::StringList tpl;
  tpl.TakeText(RecordFileToShiftJis(*bytes));

  std::string checked;
  int count = 0;
  for (const std::string& line : tpl) {
    // The name: item 1 from the 8th byte on (after "Seikei="). Names are
    // compared whole, so a name longer than any sample name never matches.
    std::string rest = SubStr(line, 8, static_cast<int>(line.size()));
    std::string name = FindAnsiStrItem(rest, '\t', 1);
    // The size limit rejects a name over 500 bytes before the look-up.
    if (name.size() > 500 || a.sampleTitleList.IndexOf(name) < 0) continue;
    a.SeikeiList.Add(rest);
    checked += name;
    checked += '\t';
    ++count;
  }
  // CheckedWeb is the count and then each name followed by a tab: importing A and B gives
  // "2\tA\tB\t". The file selection is emptied.
  a.CheckedWeb = std::to_string(count) + "\t" + checked;
  a.savedCheckedWeb = a.CheckedWeb;
  a.CheckedFile.clear();
  return count;
}
