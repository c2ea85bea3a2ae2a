/*
 * Fills the output hooks of the install pipeline and the document list with the writers, and
 * registers a main-window extension that connects the transfer commands.
 */
#include "output/OutputWriters.h"

#include <QAction>

#include "core/MainForm.h"
#include "docbuild/DocumentList.h"
#include "docbuild/InstallPipeline.h"
#include "output/HtmlPages.h"
#include "output/IpodNotes.h"
#include "output/JpegPages.h"
#include "output/PdfExport.h"
#include "output/PdfFolderTransfer.h"
#include "output/WrappedCopies.h"
#include "platform/Dialogs.h"

namespace {

void ConnectOutputCommands(TMainForm& form) {
  // Two names lead to iPodI1Click; a name the form lacks is skipped.
  const std::pair<const char*, void (*)()> items[] = {
      {"iPodI1", &iPodI1Click}, {"SpeedButton18", &iPodI1Click}, {"N38", &T8Click}, {"N39", &N39Click}};
  for (auto [name, handler] : items)
    if (QAction* item = form.Item(name))
      QObject::connect(item, &QAction::triggered, &form, [handler = handler] { platform::RunGuarded(handler); });
}

}  // namespace

void InstallOutputWriters() {
  Outputs().WriteHtmlDocument = &WriteHtmlDocument;
  Outputs().WrapFileInImage = &WrapFileInImage;
  Outputs().MakeJpgPages = &MakeJpgPages;
  ListHooks().WriteHtmlDocList = &WriteHtmlDocList;
  Outputs().ExportPdf = &ExportPdf;
  AddMainFormExtension(ConnectOutputCommands);
}
