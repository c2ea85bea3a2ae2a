// The iPod Notes set: the documents that exist as text copies staged as small
// linked Shift_JIS notes in the work folder's "iPod" (the index note) and its
// "FVN" (a contents note and text notes per document), and the command that
// copies the set into the iPod's Notes folder.
#pragma once
#include <string>

// n as text with zeros before it up to three places (7 -> "007", 42 -> "042",
// 1000 -> "1000", -1 -> "00-1").
std::string ZeroPad3(int n);

// workDir + "/iPod", the staging folder.
std::string IpodStagingFolder();

// Rebuilds the whole staged set from txtFileList and the current user's texts.
// False when a note could not be written.
bool PrepareIpodNotes();
// Writes the index note "FolivantIndex.linx" from txtFileList; false when it
// could not be written.
bool WriteIpodIndexNote();
// Writes the contents note and the text notes of document d (text path and
// folder on disk, title CP932). A missing text gets no notes. False when a
// note could not be written.
bool WriteIpodDocumentNotes(const std::string& txtPath, const std::string& folder, const std::string& title, int d);
// Writes the note held in ipodNoteList as folder/name.ext, or as pages of it
// linked by "続く…" when it is 4,050 bytes or more; the pages after the first
// carry title, cut when it would take a page past the iPod's 4,096 bytes.
// False when a file could not be written (the ones written before it stay).
bool WriteIpodNote(const std::string& name, const std::string& folder, const std::string& title,
                   const std::string& ext, int d);

// "iPod転送(&I)": prepares the set and copies it into the folder of
// fileCopyDir item 18. A set that could not be prepared whole is not copied:
// the iPod keeps what it held, and the status line and the error log say so.
// A file that cannot be copied onto the iPod (full, or gone) is said the same
// way, with the first such file, instead of a count of the files copied.
void iPodI1Click();
