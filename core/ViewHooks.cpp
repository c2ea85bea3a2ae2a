#include "core/ViewHooks.h"

namespace {
struct StandIn {
  std::string editor;
  std::string caption;
  std::vector<DocListRow> rows;
};
StandIn& Local() {
  static StandIn s;
  return s;
}
ViewSinks& Sinks() {
  static ViewSinks s;
  return s;
}
}  // namespace

std::string EditorText() {
  return Sinks().getEditorText ? Sinks().getEditorText() : Local().editor;
}

void SetEditorText(const std::string& sjis) {
  if (Sinks().setEditorText) Sinks().setEditorText(sjis);
  else Local().editor = sjis;
}

void SetMainWindowCaption(const std::string& sjis) {
  Local().caption = sjis;
  if (Sinks().setCaption) Sinks().setCaption(sjis);
}

std::string MainWindowCaptionText() { return Local().caption; }

int AddDocListRow(const std::string& name, int image) {
  if (Sinks().addDocListRow) return Sinks().addDocListRow(name, image);
  Local().rows.push_back(DocListRow{name, image, -1});
  return static_cast<int>(Local().rows.size()) - 1;
}

void SetDocListRowSubImage(int row, int image) {
  if (Sinks().setDocListRowSubImage) {
    Sinks().setDocListRowSubImage(row, image);
    return;
  }
  if (row >= 0 && row < static_cast<int>(Local().rows.size())) Local().rows[row].subImage = image;
}

const std::vector<DocListRow>& StandInDocListRows() { return Local().rows; }

void SetBusyCursor(bool busy) {
  if (Sinks().setBusyCursor) Sinks().setBusyCursor(busy);
}

void SetViewSinks(ViewSinks sinks) { Sinks() = std::move(sinks); }

void ResetViewHooks() {
  Sinks() = ViewSinks{};
  Local() = StandIn{};
}
