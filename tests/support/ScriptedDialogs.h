// A scripted stand-in for the program's dialogs: answers in the order it was
// told and fails the test when asked something it was not told to expect.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace testing_support {

class ScriptedDialogs : public platform::Dialogs {
 public:
  enum class Kind { Message, OpenFiles, SaveFile, Folder, Input };
  struct Step {
    Kind kind;
    std::string expectText;                // UTF-8; must occur in the shown text ("" = any)
    int answer = platform::IDOK;           // for Message
    std::vector<std::string> paths;        // for OpenFiles / SaveFile / Folder (first)
    std::string input;                     // UTF-8, for Input
    bool accept = true;                    // for Input
  };

  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs();  // uninstalls; fails the test when steps are left

  // Expect a message box whose text contains expectUtf8; answer with answer.
  ScriptedDialogs& ExpectMessage(const std::string& expectUtf8, int answer = platform::IDOK);
  ScriptedDialogs& ExpectOpen(std::vector<std::string> paths);
  ScriptedDialogs& ExpectSave(std::string path);
  ScriptedDialogs& ExpectFolder(std::string path);
  ScriptedDialogs& ExpectInput(std::string valueUtf8, bool accept = true);

  // Texts (UTF-8) of every message box shown so far.
  const std::vector<std::string>& shown() const { return shown_; }
  std::size_t remaining() const { return steps_.size(); }

  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest& request) override;
  std::string SaveFile(const platform::FileDialogRequest& request) override;
  std::string ChooseFolder(const std::string& title, const std::string& startDir) override;
  bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;

 private:
  bool Next(Kind kind, const std::string& textUtf8, Step& out);
  std::deque<Step> steps_;
  std::vector<std::string> shown_;
};

}  // namespace testing_support
