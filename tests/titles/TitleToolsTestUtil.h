// Small title records for the template, update and delete tests.
#pragma once
#include <string>

#include "core/Common1.h"
#include "titles/TitleRecord.h"

namespace title_tools_test {

struct Rec {
  std::string name, kind = "1", url, date, links, id, password, webOption;
  // The record line as SeikeiList holds it.
  std::string Line() const {
    TitleRecord r;
    r.titleName = name;
    r.WebKubun = kind;
    r.urlOrPath = url;
    r.settingDate = date;
    r.linkNumbers = links;
    r.loginId = id;
    r.loginPassword = password;
    r.webOption = webOption;
    return r.Compose();
  }
  // The line as a template file holds it.
  std::string Template() const { return "Seikei=" + Line(); }
};

inline std::string F(const std::string& line, int n) { return FindAnsiStrItem(line, '\t', n); }

}  // namespace title_tools_test
