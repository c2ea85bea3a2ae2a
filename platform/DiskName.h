// The one place where a document or title name (CP932) becomes a file name on
// disk: UTF-8, at most 255 bytes including the extension, cut on a character
// boundary, with a short hash added when it had to be cut so that two long
// names stay apart. Every writer and reader of such a file calls it.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// name: CP932 text; ext: ASCII extension including its dot (".txt") or empty.
// A "/" or NUL that reaches here becomes "_"; an empty, "." or ".." name
// becomes "_", and a "." that begins a name becomes "_", so that no document
// file is hidden.
std::string DiskFileName(std::string_view sjisName, std::string_view ext = {});

// The file name with ext of a document whose name was read back from another
// of its files (the name on disk without its extension): a name that was cut
// with a hash ("<start>~<8 hex digits>") finds the file of a longer extension
// by that hash, cut from the same whole name a little shorter. Any other name
// is DiskFileName's.
std::string DiskFileNameOfCutName(std::string_view sjisStem, std::string_view ext);

// A path on disk as the Shift_JIS text the settings keep (a recent file or
// folder, a file title's path): each of its names read as FileNameToSjis
// reads it, so that a name a Mac took apart is kept with its voiced kana
// composed and a name in Shift_JIS bytes (unpacked from an archive made on
// Windows) as it stands. unmapped, when given, counts the characters
// Shift_JIS cannot hold (each kept as "?").
std::string DiskPathToSjis(std::string_view path, std::size_t* unmapped = nullptr);

// The path on disk that such a kept path names: its UTF-8 form when that is
// there; otherwise each name of it that is not there is looked for among its
// folder's entries as DiskPathToSjis reads them (a name a Mac took apart, a
// name in Shift_JIS bytes; never one read with a "?" for a character
// Shift_JIS has not). The UTF-8 form when no entry answers.
std::string SjisPathToDisk(std::string_view sjis);

}  // namespace platform
