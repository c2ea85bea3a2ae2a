// TForm12 "Browser機能で巡回中": the small modal dialog of the browser fetch.
// It logs into a community site once per patrol when the site's option asks
// for it, navigates its hidden browser page to the address, waits for the
// wanted document, writes its HTML to the output file and closes. Cancel (the
// button or Esc) and the time-out end it without a file.
#pragma once
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TForm12;
}
namespace platform {
class BrowserPage;
}
class WebFetcher;

class TForm12 : public QDialog {
  Q_OBJECT
 public:
  // FormCreate: clears the owner's login flags.
  explicit TForm12(WebFetcher& owner);
  ~TForm12() override;

  // What FetchByBrowser hands over for one show.
  std::string url, returnUrl, outFileName, siteLoginId, siteLoginPassword;
  // The login form of the site of url.
  std::string loginUrl, PostData;
  // Documents completed since the navigation of this show.
  int urlCallCount1 = 0;

  // One modal show: returns when the dialog has closed.
  void ShowModal();
  // Label1's text (CP932).
  void SetLabel(const std::string& text);
  const std::string& Label() const { return label_; }

  // The logins and the navigation; runs once per show.
  void FormActivate();
  // Sends the login form and counts down seconds (and at least until the
  // site answered), then runs next. Events go on meanwhile, so the form
  // really leaves and Cancel works.
  void LoginPost(const std::string& loginUrl, const std::string& postData, int seconds,
                 std::function<void()> next);
  void httpFileGet1();
  void Button1Click();

  Ui::TForm12* ui() const { return ui_.get(); }

 protected:
  bool event(QEvent* e) override;
  void reject() override;  // Esc

 private:
  void DocumentComplete(const std::string& docUrl, bool ok);
  void CountDown();
  void Save(const std::string& html, const std::string& docUrl);
  void End(bool keepFile);

  WebFetcher& owner_;
  std::unique_ptr<Ui::TForm12> ui_;
  std::unique_ptr<platform::BrowserPage> page_;
  std::string label_;
  bool started_ = false, ended_ = false, navigating_ = false;
  // The login wait.
  QTimer loginTimer_, timeout_;
  std::string loginKeptLabel_;
  int loginSecondsLeft_ = 0;
  bool loginAnswered_ = false;
  std::function<void()> afterLogin_;
};

// The browser fetch of a page as an operation of the patrol dialog (owner):
// makes owner's Form12 at its first call, shows it for url and returns 0 when
// it has closed. loginPassword is the stored, scrambled form. The file exists
// afterwards only when the wanted document was saved.
int FetchByBrowser(WebFetcher& owner, const std::string& url, const std::string& returnUrl,
                   const std::string& outFileName, const std::string& loginId,
                   const std::string& loginPassword);
