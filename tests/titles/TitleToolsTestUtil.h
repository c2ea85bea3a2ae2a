// Small title records for the template, update and delete tests.
#pragma once
#include <string>
#include <utility>

#include "core/Helpers.h"
#include "titles/TitleRecord.h"

namespace title_tools_test {

struct Rec {
  std::string name, kind, url, date, links, id, password, webOption;
  Rec(std::string name_, std::string kind_ = "1", std::string url_ = "", std::string date_ = "",
      std::string links_ = "", std::string id_ = "", std::string password_ = "", std::string webOption_ = "")
      : name(std::move(name_)),
        kind(std::move(kind_)),
        url(std::move(url_)),
        date(std::move(date_)),
        links(std::move(links_)),
        id(std::move(id_)),
        password(std::move(password_)),
        webOption(std::move(webOption_)) {}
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
