// PalmDOC writer: turns a text file into a PalmDOC database (.pdb, type
// "TEXt", creator "REAd") with the PalmDOC compression.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Progress callback: receives "converting record %d of %d" after each record.
using PalmDocProgress = std::function<void(const std::string&)>;

// What kept a database from being written, for a message in the program's
// own words (the message texts below are the writer's own).
struct PalmDocFault {
  enum Kind { kNone, kTextUnreadable, kFileUnwritable, kTextTooLarge };
  Kind kind = kNone;
  int error = 0;  // the system's error number; 0 where none applies
};

// Arguments laid out like a command line: argv[0] a program name (unused),
// then options ("-b" or "\b" keeps control bytes, "-n" or "\n" writes the
// records uncompressed; only the second character of an option counts), then
// the input text file, the output .pdb file and the document name.
// Returns 0 when the file was written, 1 on failure with an English message in
// `message`. The .pdb is written to a temporary file beside it and renamed
// into place only when whole, so a failed conversion leaves no partial file
// (and an older .pdb of that name as it was). A failure is also told in
// fault, when given.
int ConvertTextToPalmDoc(int argc, const char* const* argv, std::string& message,
                         const PalmDocProgress& progress = {}, PalmDocFault* fault = nullptr);

// The same for a text already in memory whose database BuildPalmDocImage has
// built (without options: control bytes removed, records compressed):
// writes `image`, made from a text of textSize bytes, to outPath with the
// checks, messages and replacement of ConvertTextToPalmDoc.
int WritePalmDocImage(std::string image, std::size_t textSize, const std::string& outPath, std::string& message,
                      PalmDocFault* fault = nullptr);

// WritePalmDocImage in two steps, so that the way of the database to the disk
// goes on meanwhile: Begin writes the file beside outPath and starts it to
// the disk, Finish (once, after a Begin that returned 0) waits for it and
// renames it into place. Both return 0, or 1 with the message that
// WritePalmDocImage gives. A write not finished leaves no file.
class PalmDocImageWrite {
 public:
  PalmDocImageWrite() = default;
  PalmDocImageWrite(const PalmDocImageWrite&) = delete;
  PalmDocImageWrite& operator=(const PalmDocImageWrite&) = delete;
  ~PalmDocImageWrite();
  int Begin(std::string image, std::size_t textSize, const std::string& outPath, std::string& message,
            PalmDocFault* fault = nullptr);
  int Finish(std::string& message, PalmDocFault* fault = nullptr);

 private:
  std::string path_, tmp_;
  int fd_ = -1;
};

// Whether a text of textSize bytes fits in one database (its record count
// and offsets are 16- and 32-bit fields).
bool PalmDocHolds(std::size_t textSize);

// Bytes of input per text record.
inline constexpr std::size_t kPalmDocRecordSize = 4096;

// One record being encoded.
struct tBuf {
  std::string data;           // the record's bytes
  unsigned char newline = 0;  // line-break byte of this record (0 = not chosen)
};

// Builds the whole database in memory from the input bytes.
std::string BuildPalmDocImage(std::string_view text, std::string_view name, bool keepControlBytes,
                              bool uncompressed, const PalmDocProgress& progress = {});

// Removes control bytes: keeps bytes above 0x1F, TAB and the record's
// line-break byte (chosen by its first line break: CR LF -> LF, CR -> CR, LF -> LF).
void StripControlChars(tBuf& buf);
// Compresses the record in place. False (with a message) only when an
// internal invariant of the encoder fails.
bool CompressDocRecord(tBuf& buf, std::string& message);
// Appends one literal byte, folding a held space into a following 0x40-0x7F
// byte and escaping 0x01-0x08 and 0x80-0xFF.
void EmitDocByte(std::string& out, unsigned char c, bool& spaceHeld);

void WriteU16BE(std::string& out, std::uint16_t v);
void WriteU32BE(std::string& out, std::uint32_t v);
