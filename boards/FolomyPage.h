// folomy community topics: one saved topic page (opening post and comments)
// read into message records.
#pragma once
#include <string>
#include <string_view>

// Reads the saved topic page (path on disk) into App().BBSLogList with
// "#Title=" webTitle; url is the link's address (ending in "&all=1"). False,
// with nothing touched, when the file does not exist.
bool ParseFolomyPage(const std::string& path, const std::string& webTitle, const std::string& url);

// The parent number of a "[folo:a/b/c/d/n]" reference: the text after its
// fourth "/" up to the "]"; "0" when it has fewer.
std::string GetFoloParentNo(std::string_view text);
