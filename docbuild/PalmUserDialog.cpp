/*
 * A modal dialog for picking the current Palm user. The combo box lists the app's saved user
 * names, starts with no item selected and shows the last user name as its text. The first button
 * passes the chosen index on and accepts; the second rejects.
 */
#include "docbuild/PalmUserDialog.h"

#include "core/AppState.h"
#include "docbuild/Hotsync.h"
#include "platform/Codec.h"
#include "platform/UiConventions.h"
#include "ui_PalmUserDialog.h"

TForm6::TForm6(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::TForm6>()) {
  ui_->setupUi(this);
  platform::LimitComboWidths(this);
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  FormCreate();
}

TForm6::~TForm6() = default;

void TForm6::FormCreate() {
  ui_->ComboBox1->clear();
  for (const std::string& name : App().palmUserNameList) ui_->ComboBox1->addItem(platform::SjisToQ(name));
  // With no item selected, the edit text set next is not tied to any list entry.
  ui_->ComboBox1->setCurrentIndex(-1);
  ui_->ComboBox1->setEditText(platform::SjisToQ(App().lastUserNameL));
}

void TForm6::Button1Click() {
  // A typed text that matches no entry selects nothing.
  int index = ui_->ComboBox1->currentIndex();
  // E.g. item 2 is picked and its text then edited: the two texts differ, so -1 goes on.
  if (index >= 0 && ui_->ComboBox1->itemText(index) != ui_->ComboBox1->currentText()) index = -1;
  ApplyUserChoice(index);
  accept();
}

void TForm6::Button2Click() { reject(); }
