// Files dropped on the main window: each one whose extension the user's
// pattern list names is quick-installed, or (by the drop setting) the first
// one is opened in the editor.
#pragma once
#include <string>
#include <vector>

// The extension of a path (from its last "." after the last "/", "\\" or
// ":"), ASCII letters lower-cased; empty when there is none.
std::string LowerCaseExtension(const std::string& path);

// True when the extension of path (from its last "." after the last folder
// separator, without regard to case) occurs in the pattern list (for example
// "*.txt;*.log"); a path without extension is never taken.
bool DroppedFileTaken(const std::string& path, const std::string& fileExtension);

// Installs the dropped files (on-disk paths) as dragDrop says: "0" installs
// every taken file and shows the count of all dropped files; any other value
// opens the first dropped file when it is taken. Does nothing while a patrol runs.
void InstallDroppedFiles(const std::vector<std::string>& paths);

// Lets the main window hand its drops to InstallDroppedFiles.
void InstallDropHook();
