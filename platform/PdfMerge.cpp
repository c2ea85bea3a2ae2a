#include "platform/PdfMerge.h"


#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/DiskName.h"
#include "platform/FileIo.h"
#include "platform/OnDemand.h"
#include "platform/StringList.h"
#include "platform/pdf/PdfMerger.h"

namespace platform {

namespace {

const char kModuleName[] = "folivant-pdf.so";

// The merger module, looked for beside the program, then where the build put
// it; loaded at the first merge and kept. Empty, with why in errors, when it
// cannot be loaded.
MakePdfMergerFunction LoadMerger(std::string& errors) {
  static std::string loadErrors;
  static const MakePdfMergerFunction make = []() -> MakePdfMergerFunction {
    if (void* found = ModuleFunction(kModuleName, FOLIVANT_PDF_MODULE, kMakePdfMergerSymbol, loadErrors))
      return reinterpret_cast<MakePdfMergerFunction>(found);
    return nullptr;
  }();
  errors = loadErrors;
  return make;
}

PdfMergeResult Failed(const std::string& detailSjis) {
  PdfMergeResult r;
  r.message = J("PDFファイルを結合できませんでした。");
  if (!detailSjis.empty()) r.message += "\r\n" + detailSjis;
  return r;
}

// A file of the merge, named as the user knows its folder: a data folder a
// Mac named with its voiced kana composed.
PdfMergeResult FailedAt(const std::string& path) { return Failed(DiskPathToSjis(path)); }

}  // namespace

PdfMergeResult CombinePDFEx(const std::string& listPath, const std::string& outPath) {
  std::optional<std::string> listText = ReadWholeFile(listPath);
  if (!listText) return FailedAt(listPath);
  StringList list;
  list.SetText(*listText);

  std::string loadErrors;
  const MakePdfMergerFunction make = LoadMerger(loadErrors);
  if (!make) return Failed(Utf8ToSjis(std::string(kModuleName) + loadErrors));
  try {
    const std::unique_ptr<PdfMerger> merged(make());
    std::size_t added = 0;
    for (const std::string& path : list) {
      if (path.empty()) continue;
      std::optional<std::string> data = ReadWholeFile(path);
      if (!data) return FailedAt(path);
      merged->Add(path, std::move(*data));
      ++added;
    }
    if (added == 0) return FailedAt(listPath);
    if (!WriteFileAtomic(outPath, merged->Write())) return FailedAt(outPath);
  } catch (const std::bad_alloc&) {
    // Memory ran out (many large sections): said so, not as "std::bad_alloc".
    return Failed(CurrentExceptionMessage());
  } catch (const std::exception& e) {
    return Failed(Utf8ToSjis(e.what()));
  }
  return {true, {}};
}

}  // namespace platform
