// The community title lines written out field by field, as the registration
// of mixi communities and diaries and the folomy template list them: the
// reference the record builders are checked against.
#pragma once
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "core/SiteHosts.h"
#include "platform/Codec.h"

namespace community_golden {

// Matches a line that starts with one to four digits, a period and a space, as in "7. " or "1234.
// "; both builders put it in field 21 unchanged.
inline const char* const kIndexPattern =
    R"(^[0-9]\.\x20|^[0-9][0-9]\.\x20|^[0-9][0-9][0-9]\.\x20|^[0-9][0-9][0-9][0-9]\.\x20)";

// Puts a tab after every field, the last included, so n fields give a line with n tabs that ends
// in a tab, and an empty list gives an empty string; Tabs relies on this to count fields.
inline std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += f + "\t";
  return line;
}

// Fields 1 to 98 of a mixi registration; url is field 31 in full.
inline std::string Mixi(const std::string& name, const std::string& url, const std::string& date,
                        const std::string& loginId, const std::string& password) {
  // Ten fields per row, with range comments, let a changed field be found by counting; field 61
  // holds the ScramblePassword result rather than the plain password, and field 76 joins
  // mixiRootUrl() with "view_".
  return Join({name, "1", "1", "1", "0", "1", "1", "0", "", "",                        // 1-10
               "0", "0", "", "20", "", "", "0", "0", "0", "4",                          // 11-20
               kIndexPattern, "1", "50", "0", "0", "0", "1", "0", "0", "mixi",          // 21-30
               url, "1", "0", "", "0", "", "", "", "", "1",                             // 31-40
               "1", "1", "1", "1", "1", "1", "0", "1", "1", "0",                        // 41-50
               "0", "0", "0", "3", "1", "1-5", date, "mmdd_hhnnss", "shift_jis", loginId,  // 51-60
               ScramblePassword(false, password), "", "0", "0", "", "", "", "", "", "",  // 61-70
               "", "", "", "", J("■"), mixiRootUrl() + "view_", "0", "", "", "",         // 71-80
               "0", "0", "", "", "", "", "", "", "", "",                                // 81-90
               "", "", "", "", "", "", "0", "0"});                                      // 91-98
}

// Fields 1 to 96 of a folomy template record (without "Seikei=").
inline std::string Folomy(const std::string& title, const std::string& id, const std::string& date) {
  // Field 31 ends in the given community id, while field 76 names the same site with "&amp;"
  // between its parameters and no id; unlike Mixi, fields 55, 56, 59, 60 and 61 differ, and the
  // record stops at field 96.
  return Join({title, "1", "1", "1", "0", "1", "1", "0", "", "",                       // 1-10
               "0", "0", "", "20", "", "", "0", "0", "0", "4",                          // 11-20
               kIndexPattern, "1", "50", "0", "0", "0", "1", "0", "0", "folomy",        // 21-30
               folomySiteUrl() + "heart/?m=pc&a=page_c_topic_list&target_c_commu_id=" + id,
               "1", "0", "", "0", "", "", "", "", "1",                                  // 32-40
               "1", "1", "1", "1", "1", "1", "0", "1", "1", "0",                        // 41-50
               "0", "0", "0", "3", "0", "", date, "mmdd_hhnnss", J("自動"), "?",         // 51-60
               "", "", "0", "0", "", "", "", "", "", "",                                // 61-70
               "", "", "", "", J("■"),                                                 // 71-75
               folomySiteUrl() + "heart/?m=pc&amp;a=page_c_topic_detail&amp;target_c_commu_topic_id=",
               "0", "", "", "",                                                         // 77-80
               "0", "0", "", "", "", "", "", "", "", "",                                // 81-90
               "", "", "", "", "", ""});                                                // 91-96
}

// Counts tab characters; because Join ends each field with one, this equals the field count, 98
// for Mixi and 96 for Folomy.
inline int Tabs(const std::string& line) {
  int n = 0;
  for (char c : line) n += c == '\t';
  return n;
}

}  // namespace community_golden
