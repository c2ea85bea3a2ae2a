// The patrol's work files in the work folder, one path helper per file, shared
// by the stage that writes a file and the one that reads it. Names are CP932
// text turned into on-disk names by platform::DiskFileName; the paths
// returned are on-disk (UTF-8).
#pragma once
#include <string>
#include <string_view>

// The folder "01" of the fetched pages.
std::string FetchedPageFolder();
// "01/temp.htm": every fetch of the web stage writes it and reads it back.
std::string TempPagePath();
// "01/" + deleteFileNameString(title name) + ".htm": a title's page.
std::string TitlePagePath(std::string_view titleName);
// "01/" + deleteFileNameString(link address) + ".htm": a followed link page.
std::string LinkPagePath(std::string_view linkUrl);
// The same name followed by "~", a hash of the whole address and, for n above
// 0, "-n": the file of a link address whose own name another address holds
// ("~" never stays in a cleaned name, so no plain name is one of these).
std::string OtherLinkPagePath(std::string_view linkUrl, int n);
// True when the page file at path is one of a binary address (IsBinaryUrl of
// its own name): the folder it lies in is the user's and names no page.
bool IsBinaryPageFile(std::string_view path);

// "02/" + the title's file name (+ the link index k) + ".txt": the converted
// text of a title's page (linkIndex -1) or of its link page k before cut-out,
// as the title dialog's pre-format viewer reads it.
std::string PreFormatPath(const std::string& titleName, int linkIndex = -1);
// "02F/" + deleteFileNameString(title name) + ".txt": the title's page as the
// format stage hands it on, before cut-out.
std::string ConvertedPagePath(const std::string& titleName);
// The tag rules file the conversion of a title's page (linkIndex -1) or of its
// link page k reads: that of the title name followed by k.
std::string TagRulesPath(const std::string& titleName, int linkIndex = -1);
