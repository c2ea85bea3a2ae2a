// The one backend of the archiver stand-ins: a library built from a profile
// (its prefix, its verbs and switches, the formats it reads and writes) whose
// entries parse the command lines of the archiver contract and do the work
// with libarchive. Each stand-in is a small module (ArchiveSevenZip.cpp,
// ArchiveZip.cpp, ArchiveTar.cpp, ArchiveLha.cpp, ArchiveCab.cpp,
// ArchiveRar.cpp) that only fills a profile.
//
// Command lines: the verb (when the library has verbs), switches beginning
// with "-", the archive in double quotes, then a folder that ends in "\" (in
// double quotes) and the file list, whose double quotes group a name with
// blanks. A password switch gives 32803; other switches a library does not
// know are ignored. Compressing never touches an existing archive (the line is
// refused) and writes a temporary file that is renamed into place; extracting
// never writes outside its folder.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ArchiverLibrary.h"

namespace platform {

// Words of a command line: blanks separate, double quotes group and are dropped.
std::vector<std::string> SplitArchiveCommandLine(std::string_view line);
// Comma text as string lists read it: items separated by commas or blanks,
// double quotes group an item ("" inside them is one quote).
std::vector<std::string> SplitCommaText(std::string_view text);
// True when the CP932 text's last character is the single byte c (a trail
// byte that equals c does not count).
bool EndsWithSjisChar(std::string_view text, char c);

enum class ArcOp { Compress, Extract, Test };

struct ArcCommand {
  ArcOp op = ArcOp::Compress;
  std::string archive;             // CP932
  std::string folder;              // CP932, without its final "\"; empty = none
  std::vector<std::string> files;  // CP932 items
  bool flat = false;               // without folder names
  bool password = false;
  bool zip = false;                // the switch that asks for the ZIP format
};

enum class ArcWriteFormat { None, Zip, SevenZip, Tar, TarGzip, TarBzip2, TarCompress, Cpio };

struct ArcStandInProfile {
  std::string prefix;
  // Verb (lower case) -> operation. Empty: the line has no verb and compresses.
  std::map<std::string, ArcOp> verbs;
  // A verb that extracts without folder names.
  std::vector<std::string> flatVerbs;
  // Called for every switch before the archive name.
  std::function<void(const std::string& sw, ArcCommand& cmd)> onSwitch;
  // Undoes the library's escapes in one file-list item (may be empty).
  std::function<std::string(const std::string& item)> fileItem;
  // libarchive base formats (ARCHIVE_FORMAT_*) it reads; empty = reads none.
  std::vector<int> readFormats;
  // The format it writes for the command; None answers 32803.
  std::function<ArcWriteFormat(const ArcCommand& cmd)> writeFormat;
};

std::unique_ptr<ArchiverModule> MakeArchiverStandIn(ArcStandInProfile profile);

// The stand-ins, by library.
std::unique_ptr<ArchiverModule> MakeSevenZipStandIn();  // "7-zip32.dll"
std::unique_ptr<ArchiverModule> MakeZipStandIn();       // "zip32j.dll"
std::unique_ptr<ArchiverModule> MakeUnzipStandIn();     // "unzip32.dll"
std::unique_ptr<ArchiverModule> MakeTarStandIn();       // "tar32.dll"
std::unique_ptr<ArchiverModule> MakeLhaStandIn();       // "unlha32.dll"
std::unique_ptr<ArchiverModule> MakeCabStandIn();       // "cab32.dll"
std::unique_ptr<ArchiverModule> MakeRarStandIn();       // "unrar32.dll"

}  // namespace platform
