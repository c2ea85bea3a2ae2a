// InstallDocument: the one road by which a document is made from the editor's
// text (format, header and index, stored texts, .pdb in the Palm user's
// Install folder or a copy folder, install flag, document-list row, outputs).
#pragma once
#include <functional>
#include <string>

class InstallDialogModel;

// Builds the document from the editor's text. Returns 1 when the .pdb was
// written or a mail section was queued for the combined document; 0 when the
// build was cancelled, only formatted, only listed, failed, or (mode 6) had
// nothing to combine.
// Modes: 0 quick, 1 dialog shown, 2 forum log, 3 Internet mail, 4 patrol
// title, 5 CMN log, 6 combined received mail, 7 file patrol.
int InstallDocument(int installMode);
// How many builds have failed so far (a failure reported: the title's
// settings, the text or the .pdb could not be read or stored). A caller that
// must know whether its builds made their documents compares it before and
// after.
int FailedInstallCount();
// Counts one failed build (a stand-in for InstallDocument in the tests says
// so through it).
void CountFailedInstall();
// The headline of the last failed build ("….txtを保存できませんでした。"),
// "" when none has been told.
const std::string& LastInstallFailure();

// Shows the prepared install dialog (mode 1) and returns when it is closed;
// the dialog's outcome is in Run(). The default shows TForm1 modally.
using InstallDialogRunner = std::function<void(InstallDialogModel&)>;
void SetInstallDialogRunner(InstallDialogRunner runner);  // empty restores the default

// The output writers of the output subsystem, called at the end of every
// build. Each does nothing until that subsystem installs it. Paths on disk.
struct OutputWriters {
  std::function<void(const std::string& txtPath, const std::string& htmlPath, const std::string& title)>
      WriteHtmlDocument;
  std::function<void(const std::string& sourcePath, const std::string& targetPath, int kind)> WrapFileInImage;
  std::function<void(const std::string& txtPath, const std::string& pagesDir, const std::string& jpgOption)>
      MakeJpgPages;
  std::function<void(const std::string& txtPath, const std::string& pdfPath, const std::string& pdfOption)>
      ExportPdf;
};
OutputWriters& Outputs();

// An output of a build (a copy, a page, a wrapped copy) that could not be
// written: "<file name>を作成できませんでした。" in the status line and in the
// error log with the reason and the path (on disk), in any run, for no box
// may stop the outputs that follow. The document itself stands.
void ReportOutputFailure(const std::string& path, const std::string& reason);
// The reason of a failed call as the error log gives it (CP932).
std::string ErrnoReason(int err);

// The document's file-name form: deleteFileNameString of the name, or
// "NoTitle" when that leaves nothing usable (empty, "." or "..").
std::string DocumentFileName(const std::string& documentName);
// The file-name form of a document named by title followed by its date stamp.
// A long title gives way to the stamp: cut off with the end of the name, the
// stamp would leave every document of the title one name, each written over
// the one before. A name that fits is DocumentFileName(title + stamp).
std::string StampedDocumentFileName(const std::string& title, const std::string& stamp);
