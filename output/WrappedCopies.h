// Image-wrapped copies: a complete one-pixel image followed at once by the
// unchanged bytes of a document's text file, or of a ZIP archive holding it.
#pragma once
#include <string>

extern const unsigned char kWrapGif[35];
extern const unsigned char kWrapJpeg[631];

// kind 1: GIF (ZIP when fileCopyDir item 11 is "1"); kind 2: JPEG (item 12).
// Paths on disk. When the ZIP cannot be made, the payload cannot be read or
// the copy cannot be written, the status bar and the error log say so and an
// earlier copy stays; the copy is written to a temporary file and renamed
// over an earlier one.
void WrapFileInImage(const std::string& sourcePath, const std::string& targetPath, int kind);
