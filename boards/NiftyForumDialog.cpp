#include "boards/NiftyForumDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "boards/NiftyForumList.h"
#include "boards/NiftyForumPages.h"
#include "boards/NiftyForumTemplate.h"
#include "core/AppState.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "platform/Codec.h"
#include "platform/Connection.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "titles/TitleRecord.h"
#include "platform/DialogRunner.h"
#include "platform/DiskName.h"
#include "ui_NiftyForumDialog.h"

int niftyFetchCount = 0;

namespace {

bool OnLan() {
  return platform::SjisFind(platform::GetConnectionStateText(), J("LAN")) != std::string_view::npos;
}

// The hourglass for the length of a run.
struct WaitCursor {
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

std::string ForumTitlePath() { return platform::JoinPath(workDir, "ForumTitle.txt"); }

TSetNifTitle::TSetNifTitle(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TSetNifTitle>()) {
  ui_->setupUi(this);
  auto guard = [this](void (TSetNifTitle::*handler)()) {
    return [this, handler] { platform::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  connect(ui_->ListView1, &QTreeWidget::itemSelectionChanged, this, guard(&TSetNifTitle::ListView1Click));
  connect(ui_->Edit1, &QLineEdit::textChanged, this, guard(&TSetNifTitle::Edit1Change));
  connect(ui_->Button1, &QPushButton::clicked, this, guard(&TSetNifTitle::Button1Click));
  connect(ui_->Button2, &QPushButton::clicked, this, guard(&TSetNifTitle::Button2Click));
  connect(ui_->Button3, &QPushButton::clicked, this, guard(&TSetNifTitle::Button3Click));
  connect(ui_->Button4, &QPushButton::clicked, this, guard(&TSetNifTitle::Button4Click));
  FormShow();
}

TSetNifTitle::~TSetNifTitle() = default;

void TSetNifTitle::SetStatus(const std::string& text) { ui_->StatusBar1->showMessage(platform::SjisToQ(text)); }

void TSetNifTitle::FormShow() {
  if (OnLan()) ui_->CheckBox2->setEnabled(false);
  boardResultList_.Clear();
  forumList_.Clear();
  // Lines are taken as they stand; a line without a TAB is a code with no name.
  // A list saved in UTF-8 or UTF-16 by an editor is read in Shift_JIS, as it
  // is written back: read as it stood, its names showed garbled and the
  // close added the built-in forums to it in another code than its own.
  listUnreadable_ = false;
  if (platform::FileExists(ForumTitlePath())) {
    std::optional<std::string> data = platform::ReadWholeFile(ForumTitlePath());
    listUnreadable_ = !data;
    if (data) forumList_.TakeText(RecordFileToShiftJis(*data));
  }
  if (listUnreadable_) SetStatus(platform::DiskPathToSjis(ForumTitlePath()) + J("を読めませんでした。"));
  for (const auto& [code, name] : BuiltInForumList()) ::AddForumEntry(forumList_, code, name);
  SortForumList(forumList_);
  FillForumListView();
}

bool TSetNifTitle::AddForumEntry(const std::string& code, const std::string& name) {
  return ::AddForumEntry(forumList_, code, name);
}

void TSetNifTitle::FillForumListView() {
  QTreeWidget* view = ui_->ListView1;
  view->clear();
  view->setColumnCount(2);
  view->setColumnWidth(0, 80);
  view->setColumnWidth(1, view->width());
  for (const std::string& line : forumList_) {
    auto* row = new QTreeWidgetItem(view);
    row->setText(0, platform::SjisToQ(FindAnsiStrItem(line, '\t', 1)));
    row->setText(1, platform::SjisToQ(FindAnsiStrItem(line, '\t', 2)));
  }
}

std::string TSetNifTitle::SaveForumList() {
  // A list that could not be read shows only the built-in forums: written
  // over, it would lose the forums the user added.
  std::string failure;
  if (listUnreadable_)
    failure = platform::DiskPathToSjis(ForumTitlePath()) + J("を読めませんでした。");
  else if (!forumList_.SaveToFile(ForumTitlePath()))
    failure = platform::DiskPathToSjis(ForumTitlePath()) + J("を保存できませんでした。");
  if (!failure.empty()) SetStatus(failure);
  return failure;
}

void TSetNifTitle::FormCloseQuery() { SaveForumList(); }

void TSetNifTitle::ListView1Click() {
  if (busy_) return;
  FollowSelection();
  if (!ui_->ListView1->selectedItems().isEmpty()) SetStatus({});
}

void TSetNifTitle::FollowSelection() {
  const bool any = !ui_->ListView1->selectedItems().isEmpty();
  ui_->Button1->setEnabled(any);
  ui_->CheckBox1->setEnabled(any && !OnLan());
}

void TSetNifTitle::Edit1Change() { ui_->Button2->setEnabled(!busy_ && !ui_->Edit1->text().isEmpty()); }

void TSetNifTitle::Button2Click() {
  const std::string code = DeleteTabCrLf(platform::QToSjis(ui_->Edit1->text()));
  if (AddForumEntry(code, {})) {
    SetStatus(code + J("は既に登録済みです。"));
  } else {
    const std::string failure = SaveForumList();
    FormShow();
    // Not stored: the status keeps saying why.
    SetStatus(failure.empty() ? code + J("を新規登録しました。") : failure);
  }
  ui_->Edit1->clear();
}

// While a run waits on the network the buttons are off (the client takes one
// request at a time) and a close waits for the end of the run.
void TSetNifTitle::SetBusy(bool busy) {
  busy_ = busy;
  for (QWidget* w : {static_cast<QWidget*>(ui_->Button1), static_cast<QWidget*>(ui_->Button2),
                     static_cast<QWidget*>(ui_->Button3), static_cast<QWidget*>(ui_->Button4),
                     static_cast<QWidget*>(ui_->Edit1), static_cast<QWidget*>(ui_->ListView1)})
    w->setEnabled(!busy);
  if (!busy) {
    FollowSelection();
    Edit1Change();
  }
}

bool TSetNifTitle::ProxyReady() {
  const std::string problem = SetUpForumClient(http_, App().ProxySet);
  if (!problem.empty()) SetStatus(problem);
  return problem.empty();
}

void TSetNifTitle::Button1Click() {
  if (busy_) return;
  {
    WaitCursor wait;
    if (platform::ConnectIfNeeded() == 1) return;
    // A proxy that cannot be set up would fail every page: the run stops here,
    // with the reason in the status and the files of the last run kept, as
    // when no connection was made.
    if (!ProxyReady()) {
      if (ui_->CheckBox1->isEnabled() && ui_->CheckBox1->isChecked()) platform::HangUpRasConnection();
      return;
    }
    SetBusy(true);
    std::vector<std::string> codes;
    for (int i = 0; i < ui_->ListView1->topLevelItemCount(); ++i)
      if (QTreeWidgetItem* row = ui_->ListView1->topLevelItem(i); row->isSelected())
        codes.push_back(platform::QToSjis(row->text(0)));
    const std::size_t n = codes.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::string& code = codes[k];
      SetStatus("(" + std::to_string(k + 1) + "/" + std::to_string(n) + ")" + code + J("を処理中･･･"));
      if (FetchFreeBoardPage(http_, code, boardResultList_,
                             [this](const std::string& c, const std::string& name) { return AddForumEntry(c, name); }) ==
          0)
        continue;
      const std::string top = ForumTopPageUrl(code);
      if (!top.empty()) FetchForumTopPage(http_, top, code, boardResultList_);
    }
    if (ui_->CheckBox1->isEnabled() && ui_->CheckBox1->isChecked()) platform::HangUpRasConnection();
    niftyFetchCount = static_cast<int>(n);
    bool written = false;
    if (!boardResultList_.SaveToFile(ForumListResultPath())) {
      SetStatus(platform::DiskPathToSjis(ForumListResultPath()) + J("を保存できませんでした。"));
    } else {
      SetStatus(J("ﾃﾝﾌﾟﾚｰﾄ作成中･･･"));
      written = CreateForumTemplates([this](const std::string& s) { SetStatus(s); }, platform::Now());
    }
    SetBusy(false);
    if (!written) {
      // The boards found could not be written as templates (a full disk, a
      // folder in the file's place): the dialog stays with the reason in
      // view, and no template dialog opens on the templates of an earlier
      // run as if they were this run's boards. A close asked for meanwhile
      // still closes.
      niftyFetchCount = 0;
      if (!closeWanted_) return;
    }
  }
  Button3Click();
}

void TSetNifTitle::Button4Click() {
  if (busy_) return;
  WaitCursor wait;
  if (platform::ConnectIfNeeded() == 1) return;
  SetBusy(true);
  SetStatus(J("ﾌｫｰﾗﾑ一覧取得中･･･"));
  std::vector<std::pair<std::string, std::string>> forums;
  if (ProxyReady()) {
    FetchForumListPage(http_, forums);
    for (const auto& [code, name] : forums) AddForumEntry(code, name);
    SortForumList(forumList_);
    FillForumListView();
  }
  if (ui_->CheckBox2->isEnabled() && ui_->CheckBox2->isChecked()) platform::HangUpRasConnection();
  const bool proxyProblem = ui_->StatusBar1->currentMessage() == platform::SjisToQ(J("ﾌﾟﾛｷｼのﾎﾟｰﾄ番号が正しくありません。"));
  if (!proxyProblem) SetStatus({});
  SetBusy(false);
  if (closeWanted_) Button3Click();
}

void TSetNifTitle::Button3Click() {
  if (busy_) {
    closeWanted_ = true;
    return;
  }
  if (closed_) return;
  closed_ = true;
  FormCloseQuery();
  QDialog::reject();
}

void TSetNifTitle::reject() { Button3Click(); }

void TSetNifTitle::closeEvent(QCloseEvent* event) {
  event->ignore();
  Button3Click();
}

int RunForumDiscovery(QWidget* owner) {
  niftyFetchCount = 0;
  auto dialog = std::make_unique<TSetNifTitle>(owner);
  RunModalDialog(*dialog);
  return niftyFetchCount;
}
