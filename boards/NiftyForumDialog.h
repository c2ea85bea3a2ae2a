// TSetNifTitle "@niftyﾌｫｰﾗﾑ掲示板情報取得": the @nifty forum board discovery.
// The user picks forums; their boards are found on the forum pages and become
// the template file "NiftyForum1.tpl" for the template dialog.
#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "platform/Http.h"
#include "platform/StringList.h"

namespace Ui {
class TSetNifTitle;
}

// The number of forums the last discovery run handled.
extern int niftyFetchCount;

class TSetNifTitle : public QDialog {
  Q_OBJECT
 public:
  explicit TSetNifTitle(QWidget* owner = nullptr);
  ~TSetNifTitle() override;

  void FormShow();
  void FormCloseQuery();
  void ListView1Click();
  void Edit1Change();
  void Button1Click();  // the discovery run
  void Button2Click();  // a code added by hand
  void Button3Click();  // "閉じる"; Esc and the close box end here too
  void Button4Click();  // the forum list refresh

  // Merges one forum into forumList (true when the code was listed) and shows
  // the list in ListView1.
  bool AddForumEntry(const std::string& code, const std::string& name);
  void FillForumListView();

  Ui::TSetNifTitle* ui() const { return ui_.get(); }
  const platform::StringList& forumList() const { return forumList_; }
  platform::HttpClient& HTTP1() { return http_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetStatus(const std::string& text);
  void SetBusy(bool busy);
  void FollowSelection();
  std::string SaveForumList();  // "" when written, else why not (also shown)
  bool ProxyReady();

  std::unique_ptr<Ui::TSetNifTitle> ui_;
  platform::StringList forumList_;
  platform::StringList boardResultList_;
  platform::HttpClient http_;
  bool listUnreadable_ = false;  // the stored list could not be read: it is not written over
  bool busy_ = false;
  bool closeWanted_ = false;
  bool closed_ = false;
};

// "ForumTitle.txt" in the work folder.
std::string ForumTitlePath();

// The title menu's discovery: niftyFetchCount set to 0, the dialog shown
// modally over owner; returns niftyFetchCount.
int RunForumDiscovery(QWidget* owner);
