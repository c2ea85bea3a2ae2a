// Outlook Express 5 mail folders (".dbx"): the index tree of message records
// and the chains of 528-byte data blocks that hold each message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StringList.h"

// A .dbx opened for positioned reads; every read is checked against the
// file's size.
class DbxFile {
 public:
  DbxFile() = default;
  ~DbxFile();
  DbxFile(const DbxFile&) = delete;
  DbxFile& operator=(const DbxFile&) = delete;
  bool Open(const std::string& path);
  std::uint64_t Size() const { return size_; }
  // False when [offset, offset + n) is not wholly inside the file.
  bool Read(std::uint64_t offset, void* out, std::size_t n) const;
  bool U32(std::uint64_t offset, std::uint32_t& value) const;
  bool U8(std::uint64_t offset, std::uint8_t& value) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Appends the offsets (decimal texts) of the message records below node to
// list, in the tree's order. Each node is walked at most once; offsets
// outside the file end that branch. Nodes that together claim more bytes than
// the file holds (24 a node and 12 an entry) overlap: the walk ends there.
void WalkDbxIndex(DbxFile& file, std::uint32_t node, platform::StringList& list);

// Appends every message of the .dbx at path to the text file at outPath, each
// followed by LF CR. Shows "ファイルが開けません" when either file cannot be
// opened; a text file that cannot be written whole (a full disk) is removed,
// so that no message of it is taken. Message sizes (without the two bytes) go
// to sizes when given.
void ConvertOe5Dbx(const std::string& path, const std::string& outPath,
                   std::vector<std::size_t>* sizes = nullptr);
