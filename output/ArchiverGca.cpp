// TGca: "UnGCA32.dll" ("UnGCA"). Its compress line names every item by its
// full path under the base folder; the process's current folder is never
// changed for that. No test line: TestArchive answers 0.
#include <vector>

#include "output/Archivers.h"
#include "platform/ArchiveBackend.h"

using namespace archiver_lines;

namespace {

bool IsAbsolute(const std::string& item) {
  return !item.empty() && (item[0] == '/' || item[0] == '\\' || (item.size() >= 2 && item[1] == ':'));
}

// The item as a full path against the folder, "." and ".." resolved ("/" is
// never a trail byte of a double-byte character).
std::string FullPath(const std::string& folder, const std::string& item) {
  if (IsAbsolute(item)) return item;
  const std::string joined = folder + "/" + item;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 || joined[0] == '/') out += "/";
    out += parts[i];
  }
  return out;
}

}  // namespace

TGca::TGca(TArchiver* owner) : TCustomArchiver(owner) {
  archiverKind = 8;
  LoadDll("UnGCA32.dll", "UnGCA");
}

std::string TGca::GetOptionString() {
  const TArchiveOptions& o = Opt();
  std::string s;
  Flag(s, o.showDialog, " -sx1");
  Flag(s, !o.noConfirm, " -yx1");
  Flag(s, !o.ignoreFolders, " -xx1");
  Quoted(s, "-p", o.password);
  Extra(s, o.extraSwitches);
  return Trim(s);
}

std::string TGca::MakeCompressCommand(const std::string& fileList) {
  std::string s = "a " + GetOptionString() + " \"" + fileName + "\"";
  std::string folder = baseFolder;
  if (platform::EndsWithSjisChar(folder, '\\')) folder.pop_back();
  for (const std::string& item : platform::SplitCommaText(fileList))
    s += " " + (folder.empty() ? item : FullPath(folder, item));
  return Trim(s);
}

std::string TGca::MakeExtractCommand(const std::string& fileList) {
  const std::string list = fileList == "*.*" ? std::string() : fileList;
  return Trim((list.empty() ? "e " : "ex ") + GetOptionString() + ArchiveFolderFiles(list));
}
