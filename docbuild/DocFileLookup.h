// Finding a document's file in a folder.
#pragma once
#include <string>
#include <string_view>

// The name in folder of the document file diskName names: diskName itself
// when it is there, else the file whose extension ext is all in capitals or
// all in small letters (a document a Windows program wrote as "Memo.TXT" is
// listed as Memo and is opened, saved and deleted as that file); diskName
// when none is there.
std::string DocFileInFolder(const std::string& folder, const std::string& diskName, std::string_view ext);
