// Finding a document's file in a folder.
#pragma once
#include <string>
#include <string_view>

// The name in folder of the document file diskName names: diskName itself
// when it is there, else the file whose name differs from it only in the
// case of its extension ext (a document a Windows program wrote as
// "Memo.TXT" is listed as Memo and is opened, saved and deleted as that
// file); diskName when neither is there.
std::string DocFileInFolder(const std::string& folder, const std::string& diskName, std::string_view ext);
