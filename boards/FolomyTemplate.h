// The folomy template builder, a command of the debug menu: turns a saved list
// of folomy communities ("USER/folomy_会議室.txt", a community page converted
// to text with its links kept) into "folomy.tpl", one folomy board title per
// community, for the template dialog to register.
#pragma once
#include <string>

#include "platform/DateTime.h"
#include "platform/StringList.h"

class TMainForm;

// The template lines ("Seikei=" + record) for the lines of a community list.
// A line beginning "＜フォーラム名＞" names the forum of the communities below
// it by the line two further down, its first and last character dropped; a
// line holding the community link marker after its first byte is a community:
// its name is the text before the marker (leading blanks removed), its id the
// text after it up to ">". The first line of an id wins. now is field 57.
platform::StringList BuildFolomyTemplate(const platform::StringList& input, TDateTime now);

// workDir + "/USER/folomy_会議室.txt" and workDir + "/folomy.tpl".
std::string FolomyCommunityListPath();
std::string FolomyTemplatePath();

// The menu command: reads the community list, writes "folomy.tpl" (nothing
// when the list is missing) and tells the count, or the failed write.
void folomy1Click();

// Binds folomy1Click to the main window's debug menu item "folomy1".
void ConnectFolomyTemplateCommand(TMainForm& form);
