#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "platform/Codec.h"

namespace testing_support {

ScriptedDialogs::ScriptedDialogs() { platform::InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
  platform::InstallDialogs(nullptr);
  for (const auto& s : steps_) ADD_FAILURE() << "expected dialog not shown: " << s.expectText;
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(const std::string& expectUtf8, int answer) {
  steps_.push_back({Kind::Message, expectUtf8, answer, {}, {}, true});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::ExpectOpen(std::vector<std::string> paths) {
  steps_.push_back({Kind::OpenFiles, "", platform::IDOK, std::move(paths), {}, true});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::ExpectSave(std::string path) {
  steps_.push_back({Kind::SaveFile, "", platform::IDOK, {std::move(path)}, {}, true});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::ExpectFolder(std::string path) {
  steps_.push_back({Kind::Folder, "", platform::IDOK, {std::move(path)}, {}, true});
  return *this;
}
ScriptedDialogs& ScriptedDialogs::ExpectInput(std::string valueUtf8, bool accept) {
  steps_.push_back({Kind::Input, "", platform::IDOK, {}, std::move(valueUtf8), accept});
  return *this;
}

bool ScriptedDialogs::Next(Kind kind, const std::string& textUtf8, Step& out) {
  if (steps_.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << textUtf8;
    return false;
  }
  out = steps_.front();
  steps_.pop_front();
  if (out.kind != kind) {
    ADD_FAILURE() << "dialog of another kind than expected: " << textUtf8
                  << " (expected: " << out.expectText << ")";
    return false;
  }
  if (!out.expectText.empty() && textUtf8.find(out.expectText) == std::string::npos) {
    ADD_FAILURE() << "dialog text \"" << textUtf8 << "\" lacks \"" << out.expectText << "\"";
    return false;
  }
  return true;
}

int ScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, int flags) {
  std::string u = platform::SjisToUtf8(text);
  shown_.push_back(u);
  Step s;
  if (!Next(Kind::Message, u, s)) return platform::IDCANCEL;
  return s.answer;
}

std::vector<std::string> ScriptedDialogs::OpenFiles(const platform::FileDialogRequest& r) {
  Step s;
  if (!Next(Kind::OpenFiles, "open: " + platform::SjisToUtf8(r.title), s)) return {};
  return s.paths;
}

std::string ScriptedDialogs::SaveFile(const platform::FileDialogRequest& r) {
  Step s;
  if (!Next(Kind::SaveFile, "save: " + platform::SjisToUtf8(r.title), s)) return {};
  return s.paths.empty() ? std::string() : s.paths[0];
}

std::string ScriptedDialogs::ChooseFolder(const std::string& title, const std::string&) {
  Step s;
  if (!Next(Kind::Folder, "folder: " + platform::SjisToUtf8(title), s)) return {};
  return s.paths.empty() ? std::string() : s.paths[0];
}

bool ScriptedDialogs::InputText(const std::string& caption, const std::string& prompt, std::string& value) {
  Step s;
  if (!Next(Kind::Input, "input: " + platform::SjisToUtf8(prompt), s)) return false;
  if (s.accept) value = platform::Utf8ToSjis(s.input);
  return s.accept;
}

}  // namespace testing_support
