// Every message box, question, file dialog and folder dialog of the program
// goes through this one interface. The program installs the Qt dialogs; tests
// install a scripted double.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Buttons of a message box (the low bits of its flags).
inline constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4;
// Icons (informational only).
inline constexpr int MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                     MB_ICONINFORMATION = 0x40;
// Answers.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

struct FileDialogRequest {
  std::string title;       // CP932
  std::string filter;      // "説明|*.txt;*.log|..." in CP932, as the program writes it
  int filterIndex = 1;
  std::string initialDir;  // on-disk path
  std::string fileName;    // on-disk name
  bool multiSelect = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // text and caption are CP932. Returns IDOK, IDCANCEL, IDYES or IDNO.
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // Returns the chosen paths; empty when cancelled.
  virtual std::vector<std::string> OpenFiles(const FileDialogRequest& request) = 0;
  // Returns the chosen path; empty when cancelled.
  virtual std::string SaveFile(const FileDialogRequest& request) = 0;
  // Returns the chosen folder; empty when cancelled.
  virtual std::string ChooseFolder(const std::string& title, const std::string& startDir) = 0;
  // A one-line text question; false when cancelled. Texts CP932.
  virtual bool InputText(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

// The dialogs in use. Until one is installed, the Qt dialogs.
Dialogs& CurrentDialogs();
// Installs d (not owned); nullptr restores the Qt dialogs.
void InstallDialogs(Dialogs* d);

// Shorthand for CurrentDialogs().MessageBox.
int MsgBox(const std::string& text, const std::string& caption = {}, int flags = MB_OK);

// A start-up failure told on the standard error as well as in its box: with
// no file descriptor left the box can come up empty, its fonts and the
// conversion of its text needing files of their own. The line is UTF-8 (and
// a path's own bytes), written as it stands with "Folivant: " before it and
// a line end after it, without a conversion that could fail the same way.
void TellOnStandardError(const std::string& utf8Line);

// Why a file could not be read or written, in the system's words (strerror),
// for a message: "開いているファイルが多すぎます" for no file descriptor left,
// said without a conversion that needs a file of its own. Empty for 0.
// SystemErrorText gives CP932, SystemErrorTextUtf8 UTF-8 for the standard error.
std::string SystemErrorText(int err);
std::string SystemErrorTextUtf8(int err);

// An error that carries a message for the user in CP932.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& sjisMessage) : std::runtime_error(sjisMessage) {}
};

// The message (CP932) of the exception being handled: an AppError's own text,
// memory running out as "メモリを確保できませんでした。", another exception's
// text converted, or a general message. Call it only
// inside a catch block.
std::string CurrentExceptionMessage();

// The boundary of every event handler: runs fn; an exception that escapes it
// is shown in the application's message box and the program goes on.
// Returns false when an exception was caught.
bool RunGuarded(const std::function<void()>& fn);

}  // namespace platform
