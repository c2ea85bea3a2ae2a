// The two mailboxes that need rewriting before the mail parser reads them:
// Datula's block file with its index, and the user-defined mailer's files.
#pragma once
#include <string>

#include "platform/StringList.h"

// The index file beside a Datula mailbox: the path with its last three
// characters replaced by "idx", found without regard to case; empty when
// there is none.
std::string DatulaIndexFile(const std::string& path);

// Writes the messages of the Datula mailbox at path into the text file at
// outPath (overwritten). Writes nothing when the index or the mailbox is
// missing or unreadable. Index lines whose block numbers are not numbers,
// whose count is below 1 or whose blocks lie past the mailbox's end are skipped.
void ConvertDatulaMailbox(const std::string& path, const std::string& outPath);

// Reads the user-defined mailer's file at path into lines with its header
// names rewritten to "Date:", "From:" and "Subject:" and its header/body
// separator made an empty line, in every mail (the pass starts again at each
// line that starts or ends a mail), and saves it as "MyMailerMail.txt" in the
// work folder. False when the file does not exist.
bool ConvertMyMailerFile(int mailerKind, platform::StringList& lines, const std::string& path);
