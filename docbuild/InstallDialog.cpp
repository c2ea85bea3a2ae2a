#include "docbuild/InstallDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalBlocker>

#include "docbuild/InstallSettings.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/UiConventions.h"
#include "ui_InstallDialog.h"

namespace {
QCheckBox* Box(Ui::TForm1& ui, int n) {
  QCheckBox* boxes[] = {nullptr,        ui.CheckBox1,  ui.CheckBox2,  ui.CheckBox3,  ui.CheckBox4,
                        ui.CheckBox5,   ui.CheckBox6,  ui.CheckBox7,  ui.CheckBox8,  ui.CheckBox9,
                        ui.CheckBox10,  ui.CheckBox11, ui.CheckBox12, ui.CheckBox13, ui.CheckBox14,
                        ui.CheckBox15};
  return boxes[n];
}
}  // namespace

TForm1::TForm1(InstallDialogModel& model, QWidget* owner)
    : QDialog(owner), model_(model), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  // The dialog takes the size its layout needs and keeps it; the date stamp
  // beside "日時を付加する" keeps its room while it is hidden.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  QSizePolicy stamp = ui_->Label2->sizePolicy();
  stamp.setRetainSizeWhenHidden(true);
  ui_->Label2->setSizePolicy(stamp);
  platform::LimitComboWidths(this);
  // The user and the title stay as typed. Completed from the list, "Me"
  // showed "Memo": Enter then loaded that title's switches and named the
  // document after it, and a user name left with Tab showed a user who did
  // not get the document.
  ui_->ComboBox1->setCompleter(nullptr);
  ui_->ComboBox2->setCompleter(nullptr);
  for (int n = 1; n <= 15; ++n) {
    connect(Box(*ui_, n), &QCheckBox::clicked, this, [this, n](bool on) {
      model_.s.checked[n] = on;
      model_.CheckBoxClick(n);
      Refresh();
    });
  }
  connect(ui_->ComboBox1, &QComboBox::activated, this, [this](int index) {
    model_.s.userIndex = index;
    model_.s.userText = platform::QToSjis(ui_->ComboBox1->itemText(index));
    model_.s.userTyped = false;
    model_.ComboBox1Change();
    Refresh();
  });
  connect(ui_->ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.s.userText = platform::QToSjis(text);
    model_.s.userTyped = true;
    model_.ComboBox1Change();
    Refresh();
  });
  connect(ui_->ComboBox2, &QComboBox::activated, this, [this](int index) {
    model_.s.titleIndex = index;
    model_.s.titleText = platform::QToSjis(ui_->ComboBox2->itemText(index));
    platform::RunGuarded([this] { model_.ComboBox2Change(); });
    Refresh();
  });
  connect(ui_->ComboBox2->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.s.titleIndex = -1;
    model_.s.titleText = platform::QToSjis(text);
    platform::RunGuarded([this] { model_.ComboBox2Change(); });
    Refresh();
  });
  connect(ui_->Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.s.edit1 = platform::QToSjis(text);
    model_.Edit1Change();
    Refresh();
  });
  connect(ui_->UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
    if (ui_->UpDown1->signalsBlocked()) return;
    model_.s.upDown1 = value;
    model_.s.edit1 = std::to_string(value);
    model_.Edit1Change();
    Refresh();
  });
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { Command(&InstallDialogModel::Button1Click); });
  connect(ui_->Button4, &QPushButton::clicked, this, [this] { Command(&InstallDialogModel::Button4Click); });
  connect(ui_->Button5, &QPushButton::clicked, this, [this] { Command(&InstallDialogModel::Button5Click); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { Command(&InstallDialogModel::Button2Click); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] {
    platform::RunGuarded([this] { model_.Button3Click(); });
    Refresh();
  });
  Refresh();
}

TForm1::~TForm1() {
  // The controls outlive ui_ by a moment: an edited combo box losing the
  // focus as the form goes would still report to the handlers above.
  for (QObject* control : findChildren<QObject*>()) QObject::disconnect(control, nullptr, this, nullptr);
}

void TForm1::Command(void (InstallDialogModel::*command)()) {
  platform::RunGuarded([this, command] { (model_.*command)(); });
  Refresh();
  if (model_.s.closed) done(QDialog::Accepted);
}

void TForm1::Refresh() {
  const InstallDialogState& s = model_.s;
  auto fill = [](QComboBox* box, const std::vector<std::string>& items, int index, const std::string& text) {
    QSignalBlocker block(box);
    if (box->count() != static_cast<int>(items.size())) {
      box->clear();
      for (const std::string& item : items) box->addItem(platform::SjisToQ(item));
    }
    // The box is refilled after every key typed into it: a text it already
    // shows keeps the caret where the user put it.
    const QString shown = platform::SjisToQ(text);
    QLineEdit* edit = box->lineEdit();
    const bool same = box->currentText() == shown;
    const int caret = edit ? edit->cursorPosition() : 0;
    box->setCurrentIndex(index);
    if (box->currentText() != shown) {
      box->setEditText(shown);
      if (same && edit) edit->setCursorPosition(caret);
    }
  };
  fill(ui_->ComboBox1, s.userItems, s.userIndex, s.userText);
  fill(ui_->ComboBox2, s.titleItems, s.titleIndex, s.titleText);
  for (int n = 1; n <= 15; ++n) {
    QSignalBlocker block(Box(*ui_, n));
    Box(*ui_, n)->setChecked(s.checked[n]);
    Box(*ui_, n)->setEnabled(s.enabled[n]);
  }
  {
    QSignalBlocker block(ui_->Edit1);
    if (ui_->Edit1->text() != platform::SjisToQ(s.edit1)) ui_->Edit1->setText(platform::SjisToQ(s.edit1));
    ui_->Edit1->setEnabled(s.edit1Enabled);
  }
  {
    QSignalBlocker block(ui_->UpDown1);
    ui_->UpDown1->setValue(s.upDown1);
    ui_->UpDown1->setEnabled(s.edit1Enabled);
  }
  ui_->Label2->setText(platform::SjisToQ(s.label2));
  ui_->Label2->setVisible(s.label2Visible);
  ui_->Button3->setEnabled(s.button3Enabled);
}

void TForm1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  model_.FormActivate();
  Refresh();
}

int TForm1::ShowModalAtMainWindow() {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) main = w;
  if (main) {
    setParent(main, windowFlags());
    move(main->pos() + QPoint(20, 20));
  }
  return exec();
}
