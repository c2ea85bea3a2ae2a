/*
 * Builds the title records of mixi and folomy community boards from one shared record.
 * CommunityRecord fills the fields both sites share; each builder then sets its own site's fields
 * and composes the line. The folomy builder cuts the record down to 96 fields before setting its
 * own.
 */
#include "boards/CommunityRecords.h"

#include "boards/TitleLine.h"
#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"

namespace {

// The values both community records share; fields 1, 30, 31, 55, 56, 59, 60,
// 61 and 76 are the caller's.
TitleLine CommunityRecord(const std::string& name, TDateTime now) {
  // Fields are addressed by number up to 98, and 97 and 98 are set below.
  TitleLine r(98);
  r.Field(1) = name;
  r.Set({2, 3, 4, 6, 7}, "1");
  r.Set({5, 8, 11, 12, 17, 18, 19}, "0");
  r.Field(14) = "20";
  r.Field(20) = "4";
  r.Field(21) = kMessageNumberIndexPattern;
  r.Field(22) = "1";
  r.Field(23) = "50";
  r.Set({24, 25, 26, 28, 29}, "0");
  r.Field(27) = "1";
  r.Field(32) = "1";
  r.Set({33, 35}, "0");
  r.SetRange(40, 46, "1");
  r.Field(47) = "0";
  r.Set({48, 49}, "1");
  r.SetRange(50, 53, "0");
  r.Field(54) = "3";
  // Field 57 records when the title line was made.
  r.Field(57) = platform::FormatDateTime("yyyy/mm/dd hh:nn:ss", now);
  r.Field(58) = "mmdd_hhnnss";
  r.Set({63, 64}, "0");
  r.Field(75) = J("■");
  r.Field(77) = "0";
  r.Set({81, 82}, "0");
  r.Set({97, 98}, "0");
  return r;
}

}  // namespace

const char* MixiListPath(MixiPage page) {
  return page == MixiPage::Community ? "list_bbs.pl?id=" : "list_diary.pl?id=";
}

std::string MixiTitleLine(MixiPage page, const std::string& name, const std::string& id,
                          const std::string& loginId, const std::string& password, TDateTime now) {
  TitleLine r = CommunityRecord(name, now);
  r.Field(30) = "mixi";
  // For a community this gives mixiRootUrl() + "list_bbs.pl?id=" + id; for a diary it gives
  // "list_diary.pl?id=" + id.
  r.Field(31) = mixiRootUrl() + MixiListPath(page) + id;
  r.Field(55) = "1";
  r.Field(56) = "1-5";
  r.Field(59) = "shift_jis";
  r.Field(60) = loginId;
  r.Field(61) = ScramblePassword(false, password);
  r.Field(76) = mixiRootUrl() + "view_";
  return r.Compose();
}

std::string FolomyTitleLine(const std::string& title, const std::string& id, TDateTime now) {
  TitleLine r = CommunityRecord(title, now);
  // Truncating first drops fields 97 and 98 that CommunityRecord set, so the folomy line holds 96
  // fields.
  r.Truncate(96);
  r.Field(30) = "folomy";
  r.Field(31) = folomyTopicListPrefix() + id;
  r.Field(55) = "0";
  r.Field(59) = J("自動");
  r.Field(60) = "?";
  r.Field(76) = folomyRootUrl() + "?m=pc&amp;a=page_c_topic_detail&amp;target_c_commu_topic_id=";
  return r.Compose();
}
