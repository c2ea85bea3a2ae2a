// The PDF output of a built document: a plain document is converted whole; a
// document whose index has two or more entries is cut into its sections, each
// converted in the work folder's "TEMP" and merged into one file.
#pragma once
#include <string>

#include "output/PdfWriter.h"

// The page geometry of the pdfOption settings field: page width and height in
// the option's unit (times 0.3528, truncated, for points) and the font size.
// An item that is no number or does not fit (1 to 65535 points, font size up
// to 255) takes its default: 240, 320 and 8. Margins are 0.
PdfGeometry PdfGeometryFromOption(const std::string& pdfOption);

// Writes or replaces the PDF at pdfPath from the formatted text at txtPath
// (both on disk). Nothing happens when the text file is missing. A failure
// never leaves this function: the work files are removed (kept in debug
// mode), an earlier PDF at pdfPath stays, and the message goes to the status
// bar and the "エラー" box, or in a timed patrol to the status bar and
// "ErrLog.txt".
void ExportPdf(const std::string& txtPath, const std::string& pdfPath, const std::string& pdfOption);
