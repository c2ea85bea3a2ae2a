#include "platform/PdfMerge.h"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <optional>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/StringList.h"
#include "platform/pdf/PdfMerger.h"

namespace platform {

namespace {

const char kModuleName[] = "folivant-pdf.so";

std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The merger module, looked for beside the program, then where the build put
// it; loaded at the first merge and kept. Empty, with why in errors, when it
// cannot be loaded.
MakePdfMergerFunction LoadMerger(std::string& errors) {
  static std::string loadErrors;
  static const MakePdfMergerFunction make = []() -> MakePdfMergerFunction {
    for (const std::string& path : {JoinPath(ExecutableFolder(), kModuleName), std::string(FOLIVANT_PDF_MODULE)}) {
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        loadErrors += std::string("\n") + dlerror();
        continue;
      }
      if (auto* found = reinterpret_cast<MakePdfMergerFunction>(dlsym(module, kMakePdfMergerSymbol)))
        return found;
      loadErrors += "\n" + path + ": " + kMakePdfMergerSymbol + " not found";
    }
    return nullptr;
  }();
  errors = loadErrors;
  return make;
}

PdfMergeResult Failed(const std::string& detailUtf8) {
  PdfMergeResult r;
  r.message = J("PDFファイルを結合できませんでした。");
  if (!detailUtf8.empty()) r.message += "\r\n" + Utf8ToSjis(detailUtf8);
  return r;
}

}  // namespace

PdfMergeResult CombinePDFEx(const std::string& listPath, const std::string& outPath) {
  std::optional<std::string> listText = ReadWholeFile(listPath);
  if (!listText) return Failed(listPath);
  StringList list;
  list.SetText(*listText);

  std::string loadErrors;
  const MakePdfMergerFunction make = LoadMerger(loadErrors);
  if (!make) return Failed(std::string(kModuleName) + loadErrors);
  try {
    const std::unique_ptr<PdfMerger> merged(make());
    std::size_t added = 0;
    for (const std::string& path : list) {
      if (path.empty()) continue;
      std::optional<std::string> data = ReadWholeFile(path);
      if (!data) return Failed(path);
      merged->Add(path, std::move(*data));
      ++added;
    }
    if (added == 0) return Failed(listPath);
    if (!WriteFileAtomic(outPath, merged->Write())) return Failed(outPath);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  return {true, {}};
}

}  // namespace platform
