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
