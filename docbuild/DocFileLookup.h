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

// The name on disk of the file with extension ext of a list row's document:
// F is the row's name, listedFile the file the row was listed from (empty for
// a row added for a document just made, whose files are named as the program
// writes them). A listed row's files are named after the file it was listed
// from, as another program may have named it (".memo.txt", ".txt",
// "Memo.Txt"): that very file for its own extension in any case, else its
// name with ext in place of its extension.
std::string DocRowFileName(const std::string& F, const std::string& listedFile, std::string_view ext);
