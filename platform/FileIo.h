// Whole-file reads and crash-safe rewrites.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace platform {

// Reads the whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Reads the whole file when it is a regular file (a link to one counts), with
// one look-up of its name: nullopt, and errno ENOENT, for a path that is no
// such file (missing, a folder, a pipe or a device: none of them is waited on
// or read); nullopt with another errno for a file that cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path);
// Names the regular file at path (followed through links, as ReadRegularFile
// opens it) as it is now: its device, inode, size and change times. Any
// write, rename onto it or other file put in its place gives another name;
// empty when there is no regular file, and for one whose modification time
// holds whole seconds alone (its file system may keep no finer times, and a
// write within the second would not show).
std::string FileIdentity(const std::string& path);
// Gives the storage of a string that is no longer needed (a page read and
// converted) to the next read of this thread, which reads into it instead of
// into new storage that it would clear first.
void KeepForNextRead(std::string&& storage);

// Writes data to a temporary file beside path, flushes it and renames it over
// path. On failure the old file is left as it was and false is returned, with
// errno telling why.
// mode is the permission of a newly created file (e.g. 0600 for settings).
bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode = 0644);
// The same with the data written in pieces by fill into the temporary file's
// descriptor; fill returns false (or throws) when it fails, and the old file
// stays.
bool WriteFileAtomicWith(const std::string& path, const std::function<bool(int fd)>& fill, unsigned mode = 0644);

// A document file (a stored document text, a .pdb) is written as
// WriteFileAtomic writes, but its flush to disk waits for the end of the
// FlushBatch in effect, if any: the documents of a whole import then reach
// the disk with one flush at its end. Settings, lists and logs always flush
// at once.
bool WriteDocumentAtomic(const std::string& path, std::string_view data);
// A document written as WriteDocumentAtomic writes it, in two parts: Begin
// writes the bytes to a temporary file beside path and starts their way to
// the disk, so that the caller can go on with work that needs no file;
// Finish waits for them (as FlushDocument) and renames the file into place,
// keeping the permission of one already there. A write never finished leaves
// no temporary file.
class DocumentWrite {
 public:
  DocumentWrite() = default;
  DocumentWrite(const DocumentWrite&) = delete;
  DocumentWrite& operator=(const DocumentWrite&) = delete;
  ~DocumentWrite();
  // False when the bytes could not be written.
  bool Begin(const std::string& path, std::string_view data);
  // False when a step failed; the temporary file goes.
  bool Finish();

 private:
  std::string path_, tmp_;
  int fd_ = -1;
};
// Documents that belong together (the pages of one set), each written as
// WriteDocumentAtomic writes it but left under its temporary name until all
// of them are there: Commit then renames them into place in the order they
// were added. A set not committed leaves no file, and the files it was to
// replace stay as they were.
class StagedDocuments {
 public:
  StagedDocuments() = default;
  StagedDocuments(const StagedDocuments&) = delete;
  StagedDocuments& operator=(const StagedDocuments&) = delete;
  ~StagedDocuments();
  // False, with errno set, when data could not be written beside path.
  bool Add(const std::string& path, std::string_view data);
  // False, with errno set and failedPath() naming the file, when one could
  // not be renamed into place (those before it are in place).
  bool Commit();
  const std::string& failedPath() const { return failed_; }

 private:
  std::vector<std::pair<std::string, std::string>> staged_;  // temporary name, path
  std::string failed_;
};
// Flushes the written file fd (to be renamed to path) at once, or, inside a
// FlushBatch, leaves it to the batch's end. False when a flush failed.
bool FlushDocument(int fd, const std::string& path);
// While one lives, document flushes wait; the outermost one's end flushes the
// file system of every document written meanwhile (once per file system).
class FlushBatch {
 public:
  FlushBatch();
  ~FlushBatch();
  FlushBatch(const FlushBatch&) = delete;
  FlushBatch& operator=(const FlushBatch&) = delete;
};

// Writes a file straight, without the temporary file and the flush to disk of
// WriteFileAtomic (for work files): a file or link of that name is replaced
// (never written through), a folder is left alone. False with errno set on
// failure; no partial file remains.
bool WriteFileReplacing(const std::string& path, std::string_view data);

// From now on a write past the file-size limit the program was started under
// (ulimit -f) fails with EFBIG, told and handled as a full disk is, instead of
// SIGXFSZ ending the program mid-write without a word. Called once at start-up;
// a program it starts inherits it.
void FailWritesPastFileSizeLimit();

// Writes all of data to an open file descriptor (a write cut short or
// interrupted goes on); false with errno set when it fails.
bool WriteAll(int fd, std::string_view data);

// Creates a new file with a short name of its own in path's folder, opened for
// writing; tmp gets its path. -1 when it cannot be made.
int CreateTempBeside(const std::string& path, std::string& tmp, unsigned mode = 0644);
// Gives the file at path a second name of the same kind beside it (a hard
// link, in one step); tmp gets that name. False when no such name can be made.
bool LinkTempBeside(const std::string& path, std::string& tmp);

// The file at path as it is when one is made, held by a second name beside it
// (LinkTempBeside) while path is written over, so that it can be put back.
// Nothing is held when path is no regular file or no second name can be made.
// The second name goes at the latest when the KeptFile does.
class KeptFile {
 public:
  explicit KeptFile(const std::string& path);
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  // Puts the held file back at path.
  void Restore();

 private:
  std::string path_, kept_;
};

// Reads a name that CreateTempBeside makes (".fv<pid>-<salt>-<n>.tmp"): false
// for any other name.
bool ParseTempBesideName(std::string_view name, long& pid, unsigned& salt);
// Removes from folder the temporary files of CreateTempBeside that a process
// left when it was killed: only names of that pattern whose process is gone,
// and only plain files. Returns how many went.
int RemoveStaleTempFiles(const std::string& folder);

// Appends to a file, creating it; false with errno set when it cannot be
// opened or written, and then nothing of data stays in the file.
bool AppendToFile(const std::string& path, std::string_view data);

// Joins a folder and a name with "/" (an empty folder gives the name).
std::string JoinPath(const std::string& folder, const std::string& name);

// A plain file at path, reached through symbolic links; its status in out.
bool FileExists(const std::string& path, struct stat* out = nullptr);
bool DirectoryExists(const std::string& path);

// Where a file written at path lands: a symbolic link that leads somewhere
// gives the path it leads to (written there, the link stays a link; a link
// to a folder then names the folder, which no file write replaces); any
// other path, a link to nothing among them, is given back as it is.
std::string FollowedLink(const std::string& path);

// A symbolic link at path that leads to nothing (its file is away: a share
// not mounted, a synchronised folder not there yet; or a loop of links).
bool LinkLeadsNowhere(const std::string& path);

// A file at path (through symbolic links) that its owner made read-only
// (no write permission for anyone), or that this process may not write: a
// rewrite through a temporary file would replace it all the same, so a
// caller that must respect it asks first. False when there is no such file.
bool IsReadOnlyFile(const std::string& path);

// The same tests without following a symbolic link: a link is neither.
bool IsRealFolder(const std::string& path);
bool IsRegularFile(const std::string& path, struct stat* out = nullptr);

// The seconds that the modification times of files at path are kept to: 2 on
// a FAT or exFAT file system (a memory card, a stick, a device's storage),
// where a file written in the second after its time shows that same time;
// 1 elsewhere.
int FileTimeStep(const std::string& path);

// The path of the file in folder whose name equals name without regard to
// case (an exact match first); empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// Calls each with the name of every entry in folder (".", ".." and hidden
// names among them, entries of every kind), in the order the system lists
// them, until each returns false. False when the folder cannot be opened or
// its listing fails on the way (the names given so far are then not all).
bool ListFolder(const std::string& folder, const std::function<bool(const char* name)>& each);

// The names of the regular files in folder (symbolic links, folders, devices
// and pipes left out) whose names do not begin with ".", in name order; empty
// when the folder cannot be read. With followLinks, links that lead to a
// regular file are listed too.
std::vector<std::string> ListRegularFiles(const std::string& folder, bool followLinks = false);

// True when name ends with ext, letters compared without regard to case.
bool EndsWithNoCase(std::string_view name, std::string_view ext);

}  // namespace platform
