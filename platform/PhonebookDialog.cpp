/*
 * Shows the pppd peers and dials the chosen one with pon. The dial records which ppp links are
 * already up, starts pon, then polls the links every kPollMs inside a nested event loop. The wait
 * ends when a new link appears, when pon exits non-zero, when the connect time-out passes, or when
 * a cancel is requested. While the wait runs, reject() only sets cancelled_, and the next poll
 * turns that into a hang-up and a close.
 */
#include "platform/PhonebookDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <set>

#include "platform/Connection.h"
#include "platform/DialogRunner.h"
#include "platform/Dialogs.h"
#include "platform/PppLinks.h"
#include "ui_PhonebookDialog.h"

namespace {

// How often a dial looks at the links.
constexpr int kPollMs = 50;

// Taken before the dial, so a link that was already up is never taken for the dialled one.
std::set<unsigned> ConnectedPppLinks() {
  std::set<unsigned> up;
  for (const platform::NetLink& l : platform::ListNetLinks())
    if (platform::IsConnectedPppLink(l)) up.insert(l.index);
  return up;
}

// The first line with text of what a command wrote.
QString FirstLine(const std::string& output) {
  for (const QString& line : QString::fromLocal8Bit(output).split('\n')) {
    const QString t = line.trimmed();
    if (!t.isEmpty()) return t;
  }
  return {};
}

}  // namespace

TFormPhonebook::TFormPhonebook(std::vector<std::string> peers, QWidget* owner)
    : QDialog(owner), ui_(new Ui::TFormPhonebook), peers_(std::move(peers)) {
  ui_->setupUi(this);
  // The rows follow peers_ in order, so a row number indexes peers_.
  for (const std::string& peer : peers_) ui_->ListBox1->addItem(QFile::decodeName(QByteArray::fromStdString(peer)));
  if (!peers_.empty()) ui_->ListBox1->setCurrentRow(0);
  ui_->Label2->clear();
  // Room for a failure and its reason, so that the list does not jump.
  ui_->Label2->setMinimumHeight(ui_->Label2->fontMetrics().lineSpacing() * 2);
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button1Click(); }); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { platform::RunGuarded([this] { Button2Click(); }); });
  connect(ui_->ListBox1, &QListWidget::itemDoubleClicked, this,
          [this] { platform::RunGuarded([this] { Button1Click(); }); });
}

TFormPhonebook::~TFormPhonebook() { delete ui_; }

void TFormPhonebook::SetWaiting(bool on) {
  waiting_ = on;
  // Button2 stays enabled, so a cancel can still be asked for while the dial waits.
  ui_->ListBox1->setEnabled(!on);
  ui_->Button1->setEnabled(!on);
}

void TFormPhonebook::ShowState(const QString& text) {
  ui_->Label2->setText(text);
  // The label is repainted at once, so the text shows before the work that follows.
  ui_->Label2->repaint();
}

void TFormPhonebook::Button1Click() {
  // The nested event loop below can deliver another click or double-click, and this guard keeps a
  // second dial from starting.
  if (waiting_) return;
  const int row = ui_->ListBox1->currentRow();
  if (row < 0 || row >= static_cast<int>(peers_.size())) return;
  const std::string peer = peers_[static_cast<std::size_t>(row)];
  const QString shown = ui_->ListBox1->item(row)->text();
  const std::string pon = platform::FindOnPath("pon");
  if (pon.empty()) {
    ShowState(QString::fromUtf8("ponがみつかりません。"));
    return;
  }
  // This snapshot must come before pon starts, or a fast link would look as if it had already been
  // up.
  const std::set<unsigned> before = ConnectedPppLinks();
  platform::ChildCommand command;
  if (!command.Start(pon, {peer})) {
    ShowState(QString::fromUtf8("ponを起動できません。"));
    return;
  }
  cancelled_ = false;
  SetWaiting(true);
  ShowState(shown + QString::fromUtf8(" に接続中・・・・"));

  enum class Outcome { Waiting, Up, Failed, TimedOut, Cancelled } outcome = Outcome::Waiting;
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  const auto check = [&] {
    if (cancelled_) {
      outcome = Outcome::Cancelled;
    } else {
      for (const platform::NetLink& l : platform::ListNetLinks()) {
        // The first link that is up and was not in the snapshot ends the wait, and its name is
        // remembered with the peer.
        if (platform::IsConnectedPppLink(l) && !before.count(l.index)) {
          platform::RememberDialledPeer(l.name, peer);
          outcome = Outcome::Up;
          break;
        }
      }
      // A link found in the same check wins over a failed exit. A zero exit does not end the wait;
      // only a link or the time-out does.
      if (outcome == Outcome::Waiting && command.Finished() && command.ExitCode() != 0)
        outcome = Outcome::Failed;
      else if (outcome == Outcome::Waiting && elapsed.elapsed() >= platform::DialUpTimeouts().connectMs)
        outcome = Outcome::TimedOut;
    }
    if (outcome != Outcome::Waiting) loop.quit();
  };
  QTimer poll;
  poll.setInterval(kPollMs);
  connect(&poll, &QTimer::timeout, &loop, check);
  // One check runs before the loop, so an outcome already known never enters exec().
  check();
  if (outcome == Outcome::Waiting) {
    poll.start();
    loop.exec();
  }
  SetWaiting(false);

  switch (outcome) {
    case Outcome::Up:
      connected_ = true;
      ShowState(QString());
      accept();
      break;
    case Outcome::Cancelled:
      platform::RunPoff(peer);  // stop the dial in progress
      QDialog::reject();
      break;
    case Outcome::Failed: {
      QString text = QString::fromUtf8("接続できませんでした。");
      const QString why = FirstLine(command.Output());
      if (!why.isEmpty()) text += "\n" + why;
      ShowState(text);
      // The dialog stays open for another try.
      break;
    }
    case Outcome::TimedOut:
      // The dial is hung up so that it cannot come up after its time-out has already been
      // reported.
      platform::RunPoff(peer);
      ShowState(QString::fromUtf8("接続できませんでした。\n時間内に回線がつながりませんでした。"));
      break;
    case Outcome::Waiting:
      break;
  }
}

void TFormPhonebook::Button2Click() { reject(); }

void TFormPhonebook::reject() {
  // Esc and the close button come here as well.
  if (waiting_) {
    cancelled_ = true;  // the wait ends, hangs up and closes
    return;
  }
  QDialog::reject();
}

namespace platform {

bool RunPppPhonebook() {
  std::vector<std::string> peers = ListPppPeers();
  // No dialog is shown when it could never dial.
  if (peers.empty() || FindOnPath("pon").empty()) return false;
  TFormPhonebook dialog(std::move(peers), QApplication::activeWindow());
  RunModalDialog(dialog);
  return dialog.connected();
}

}  // namespace platform
