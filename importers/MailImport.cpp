#include "importers/MailImport.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <numeric>
#include <vector>

#include "boards/InstallDateRun.h"
#include "boards/Messages.h"
#include "core/AppState.h"
#include "core/EventWait.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LogDates.h"
#include "core/Status.h"
#include "core/ViewHooks.h"
#include "docbuild/FileCommands.h"
#include "importers/DatulaMailbox.h"
#include "importers/MailParser.h"
#include "importers/OutlookExpressMailbox.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"

std::string lastMailFolder;

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

bool LoadPlain(platform::StringList& lines, const std::string& path) {
  return platform::FileExists(path) && lines.LoadFromFile(path);
}

// Runs a converter that writes a work file, loads that file and removes it
// unless in debug mode.
template <class Convert>
bool LoadConverted(platform::StringList& lines, const std::string& path, const char* workName, Convert convert) {
  if (!platform::FileExists(path)) return false;
  const std::string temp = platform::JoinPath(workDir, workName);
  RemoveFile(temp);
  convert(temp);
  if (!platform::IsRegularFile(temp)) return false;
  const bool ok = lines.LoadFromFile(temp);
  if (!debugMode) RemoveFile(temp);
  return ok;
}

bool LoadDbx(platform::StringList& lines, const std::string& path) {
  std::vector<std::size_t> sizes;
  if (!platform::FileExists(path)) return false;
  const std::string temp = platform::JoinPath(workDir, "OE5temp.txt");
  RemoveFile(temp);
  ConvertOe5Dbx(path, temp, &sizes);
  const std::optional<std::string> bytes = platform::ReadWholeFile(temp);
  if (!debugMode) RemoveFile(temp);
  if (!bytes) return false;
  const std::size_t total = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}) + 2 * sizes.size();
  if (total != bytes->size()) {
    lines.SetText(*bytes);
    return true;
  }
  // Each message becomes one mail: a separator line stands before it.
  lines.Clear();
  std::size_t at = 0;
  platform::StringList message;
  for (std::size_t size : sizes) {
    message.SetText(std::string_view(*bytes).substr(at, size));
    at += size + 2;
    lines.Add(DbxMessageSeparator());
    for (std::string& line : message) lines.Add(std::move(line));
  }
  return true;
}

// Reads one file and hands it to the parser; false when it cannot be read.
bool ReadOneFile(int kind, const std::string& path, platform::StringList& lines, int& mails) {
  AppState& a = App();
  lines.Clear();
  SetBusyCursor(true);
  const std::string name = platform::FileNameToSjis(BaseName(path));
  ShowStatus(name + J("を読み込み中・・・・"));
  SetMainWindowCaption(a.programTitle + " - " + name);
  lastMailFolder = FolderOf(path);
  bool loaded = false;
  try {
    loaded = LoadMailbox(kind, lines, path);
  } catch (const platform::AppError& e) {
    // A work file of the conversion that could not be written (a full
    // disk): the mailbox itself was read.
    platform::MsgBox(e.what(), "", platform::MB_OK);
    return false;
  } catch (const std::bad_alloc&) {
    // Memory ran out: the file is not the cause, and is not called unreadable.
    platform::MsgBox(platform::CurrentExceptionMessage(), "", platform::MB_OK);
    return false;
  } catch (const std::exception&) {
    loaded = false;  // a file that breaks while read or converted counts as unreadable
  }
  if (!loaded) {
    platform::MsgBox(platform::DiskPathToSjis(path) + J("が読めません"), "", platform::MB_OK);
    return false;
  }
  try {
    mails += ParseMailFile(kind, lines);
  } catch (const platform::AppError& e) {
    platform::MsgBox(e.what(), "", platform::MB_OK);
  } catch (const std::bad_alloc&) {
    platform::MsgBox(platform::CurrentExceptionMessage(), "", platform::MB_OK);
  } catch (const std::exception&) {
    platform::MsgBox(platform::DiskPathToSjis(path) + J("が読めません"), "", platform::MB_OK);
  }
  return true;
}

}  // namespace

platform::FileDialogRequest& MailOpenDialog() {
  static platform::FileDialogRequest request;
  return request;
}

std::string ConvertNotesExport(std::string_view bytes) {
  static const std::string_view kFormFeed("\r\n\f\r\n", 5);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes.compare(i, kFormFeed.size(), kFormFeed) == 0) {
      out += "\r\n.\r\n";
      i += kFormFeed.size() - 1;
    } else {
      out += bytes[i] == '\0' ? ' ' : bytes[i];
    }
  }
  return out;
}

bool LoadMailbox(int mailerKind, platform::StringList& lines, const std::string& path) {
  switch (mailerKind) {
    case kMailPlain:
    case kMailReceived:
      return LoadPlain(lines, path);
    case kMailMyMailer:
      if (!ConvertMyMailerFile(mailerKind, lines, path)) return false;
      return lines.LoadFromFile(platform::JoinPath(workDir, "MyMailerMail.txt"));
    case kMailDatula:
      return LoadConverted(lines, path, "DatulaTemp.txt",
                           [&](const std::string& temp) { ConvertDatulaMailbox(path, temp); });
    case kMailOutlookDbx:
    case kMailSearchDbx:
      return LoadDbx(lines, path);
    case kMailNotes: {
      if (!platform::FileExists(path)) return false;
      std::optional<std::string> bytes = platform::ReadWholeFile(path);
      if (!bytes) return false;
      // The form feeds that part the mails stand between CR LF line ends: an
      // export saved again with LF or CR line ends is read as the one saved
      // with CR LF, not as one mail without its end.
      if (!platform::StringList::IsCrLfText(*bytes)) {
        std::string crLf;
        platform::StringList::AppendCrLfLineEnds(*bytes, crLf);
        bytes = std::move(crLf);
      }
      const std::string text = ConvertNotesExport(*bytes);
      lines.SetText(text);
      if (debugMode) {
        platform::WriteFileAtomic(platform::JoinPath(workDir, "Notes1.txt"), text);
        lines.SaveToFile(platform::JoinPath(workDir, "Notes.txt"));
      }
      return true;
    }
    default:
      return true;
  }
}

bool ImportMailFiles(int mailerKind) {
  AppState& a = App();
  a.editStrList.Clear();
  platform::StringList lines;
  if (FileHooks().ClearView) FileHooks().ClearView();
  platform::FileDialogRequest& dialog = MailOpenDialog();
  dialog.multiSelect = true;
  dialog.fileName.clear();
  // Cursor and caption come back on every path.
  struct Restore {
    ~Restore() {
      SetBusyCursor(false);
      CaptionReset();
    }
  } restore;
  // A mail not made holds the since-date for the files after it too.
  InstallDateRun dates;
  // A since-date far ahead of the clock would pass over every mail until
  // then; the mails made at it are of no concern once it is the present.
  if (LowerFarAheadInstallDate(a.MailInstallDate)) a.mailKeysAtSince.clear();
  bool read = false;
  int mails = 0;
  if (mailerKind < kMailReceived) {
    const std::vector<std::string> files = platform::CurrentDialogs().OpenFiles(dialog);
    const LongWorkHold hold;
    // Every file is read against the since-date the import began with: the
    // mails of one folder are not passed over for being older than the
    // newest of another. The date stored is the latest the files reached,
    // and no later than a mail that was not made.
    // The mails made at the date stored are those of the files that reached it.
    const std::string startDate = a.MailInstallDate;
    const std::vector<std::string> startKeys = a.mailKeysAtSince;
    const auto sameSecond = [](const std::string& x, const std::string& y) {
      return WholeSeconds(StoredDateToDateTime(x)) == WholeSeconds(StoredDateToDateTime(y));
    };
    for (const std::string& path : files) {
      const std::string reached = a.MailInstallDate;
      std::vector<std::string> reachedKeys = std::move(a.mailKeysAtSince);
      a.MailInstallDate = startDate;
      a.mailKeysAtSince = startKeys;
      if (ReadOneFile(mailerKind, path, lines, mails)) read = true;
      const std::string fileDate = a.MailInstallDate;
      StoreInstallDate(a.MailInstallDate, StoredDateToDateTime(reached));
      std::vector<std::string> keys;
      if (sameSecond(fileDate, a.MailInstallDate)) keys = std::move(a.mailKeysAtSince);
      if (sameSecond(reached, a.MailInstallDate))
        for (std::string& key : reachedKeys)
          if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
      a.mailKeysAtSince = std::move(keys);
    }
  } else if (mailerKind == kMailReceived) {
    const LongWorkHold hold;
    // Received mail is told apart by its IDs on the server, not by the mails of a since-date.
    a.mailKeysAtSince.clear();
    read = ReadOneFile(mailerKind, platform::JoinPath(platform::JoinPath(workDir, "01"), "ReceivedMail.txt"), lines,
                       mails);
    a.mailKeysAtSince.clear();
  }
  if (read) ShowStatus(a.lastUserNameL + J("へｲﾝｽﾄｰﾙ終了(ﾒｰﾙ数=") + std::to_string(mails) + ")");
  return read;
}
