// Dialogs for the benchmarks that drive the program's own windows: every
// message box is answered with OK and every chooser is cancelled, so a run
// never waits on a person.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace bench_support {

class NoDialogs : public platform::Dialogs {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return platform::IDOK; }
  std::vector<std::string> OpenFiles(const platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(const platform::FileDialogRequest&) override { return {}; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
};

}  // namespace bench_support
