// Mail import from files: the mailbox files of other mailers chosen in the
// open dialog, and the received POP3 mail of the patrol. Each file is turned
// into lines by its mailer kind and handed to the mail parser.
#pragma once
#include <string>

#include "platform/Dialogs.h"
#include "platform/StringList.h"

// The open dialog of the mail commands: they set its title, filter and start
// folder before ImportMailFiles, which sets multiple selection and clears the
// file name.
platform::FileDialogRequest& MailOpenDialog();

// The folder (on-disk, ending in "/") of the last file ImportMailFiles took up.
extern std::string lastMailFolder;

// Imports the files chosen in the open dialog (kinds below 20) or the file
// "01/ReceivedMail.txt" of the work folder (kind 20). True when at least one
// file was read, whether or not a mail was installed; false when the dialog
// was cancelled, nothing could be read, or the kind is another one.
bool ImportMailFiles(int mailerKind);

// Fills lines with the text of the file at path (on-disk) as the kind reads
// it; false when the file, or the file its conversion should have left, is
// missing or cannot be read. Any other kind succeeds without reading.
bool LoadMailbox(int mailerKind, platform::StringList& lines, const std::string& path);

// The bytes of a Notes text export with each CR LF FF CR LF turned into
// CR LF "." CR LF and each NUL byte into a blank.
std::string ConvertNotesExport(std::string_view bytes);
