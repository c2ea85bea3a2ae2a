/*
 * Runs one browser fetch as a modal dialog. FetchByBrowser fills the form's fields and calls
 * ShowModal, whose queued FormActivate may post a site login and then navigates the hidden page.
 * Each finished document reaches DocumentComplete, which counts it and asks DecideBrowserSave
 * whether to save its HTML, wait or give up. Every way out goes through End, which runs once per
 * show, stops the timers and the page, deletes the output file unless it was written, and closes
 * the dialog. Save, Cancel, Esc, the time-out and a failed load all take this path. The login
 * flags live on the owner, so a login sent in one show is not sent again in later shows.
 */
#include "patrol/BrowserFetchDialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "core/AppState.h"
#include "core/Helpers.h"
#include "core/Status.h"
#include "patrol/BrowserFetch.h"
#include "patrol/WebFetch.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/BrowserPage.h"
#include "platform/Http.h"
#include "ui_BrowserFetchDialog.h"

namespace {

const char kFormContentType[] = "application/x-www-form-urlencoded";

// Used by End when no file is kept, so no file remains from a fetch whose document was not saved.
void RemoveFile(const std::string& path) {
  if (platform::FileExists(path)) std::remove(path.c_str());
}

}  // namespace

TForm12::TForm12(WebFetcher& owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner),
      ui_(std::make_unique<Ui::TForm12>()) {
  ui_->setupUi(this);
  setModal(true);
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  loginTimer_.setInterval(1000);
  connect(&loginTimer_, &QTimer::timeout, this, [this] { CountDown(); });
  // The time-out ends the fetch as Cancel does: the file is removed and the dialog is rejected.
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, [this] {
    TestLogStr("Browser TimeOut", BrowserTraceUrl(url));
    Button1Click();
  });
  // FormCreate
  owner_.folomyLoggedIn = owner_.mixiLoggedIn = owner_.businessSpaceLoggedIn = false;
}

TForm12::~TForm12() = default;

void TForm12::SetLabel(const std::string& text) {
  label_ = text;
  ui_->Label1->setText(QString::fromStdString(platform::SjisToUtf8(text)));
  ui_->Label1->repaint();
}

void TForm12::ShowModal() {
  // Cleared before each show so that FormActivate and End can run again for this show.
  started_ = ended_ = navigating_ = false;
  // Activation may come before the window system reports it, or not at all
  // on a display without a window manager.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
  exec();
  loginTimer_.stop();
  timeout_.stop();
  page_.reset();  // stops whatever the page still does
}

bool TForm12::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && isVisible()) FormActivate();
  return QDialog::event(e);
}

void TForm12::reject() { Button1Click(); }

void TForm12::FormActivate() {
  if (started_ || ended_ || !isVisible()) return;  // once per show
  started_ = true;
  urlCallCount1 = 0;
  ui_->Label1->repaint();
  timeout_.start(BrowserFetchTimeout() * 1000);

  page_ = std::make_unique<platform::BrowserPage>();
  page_->onLoadStarted = [this](const std::string& address) {
    TestLogStr("Browser Navigate2", BrowserTraceUrl(address));
    // Only during the navigation does each started load add a > to the label; login posts leave
    // the label alone.
    if (navigating_) SetLabel(label_ + ">");
  };
  page_->onLoadFinished = [this](const std::string& address, bool ok) {
    DocumentComplete(address, ok);
  };

  const BrowserLoginSite site = BrowserLoginSiteOf(url);
  if (site == BrowserLoginSite::None) {
    httpFileGet1();
    return;
  }
  loginUrl = BrowserLoginUrl(site);
  // The stored password goes through ScramblePassword before it is form-encoded into the body.
  PostData = BrowserLoginPostData(site, siteLoginId, ScramblePassword(true, siteLoginPassword));
  struct SiteLogin {
    const std::string& option;
    bool& loggedIn;
    const char* message;
  };
  // The option text and the owner's logged-in flag of the chosen site are bound by reference, so
  // setting loggedIn later sets the owner's flag.
  const SiteLogin login =
      site == BrowserLoginSite::Folomy
          ? SiteLogin{App().folomyOption, owner_.folomyLoggedIn, "「folomy」にログイン中…"}
      : site == BrowserLoginSite::Mixi
          ? SiteLogin{App().mixiOption, owner_.mixiLoggedIn, "「mixi」にログイン中…"}
          : SiteLogin{App().BusinessSpaceOption, owner_.businessSpaceLoggedIn,
                      "「BusinessSpace」にログイン中…"};
  // A login is sent only when item 7 of the option is "1". When it is off, or when a login was
  // already sent in an earlier show, the page is fetched straight away.
  if (login.loggedIn || FindAnsiStrItem(login.option, '\t', 7) != "1") {
    httpFileGet1();
    return;
  }
  const int seconds = BrowserLoginWaitSeconds(FindAnsiStrItem(login.option, '\t', 8));
  bool& loggedIn = login.loggedIn;
  const std::string message = J(login.message);
  // done holds a reference to the owner's flag, which outlives this call, and runs only once the
  // login wait has ended.
  auto done = [this, &loggedIn] {
    loggedIn = true;  // sent, whatever the site answered
    httpFileGet1();
  };
  SetLabel(message);
  if (site == BrowserLoginSite::Folomy) {
    // The form goes twice, the second time after half the wait.
    LoginPost(loginUrl, PostData, seconds, [this, message, seconds, done] {
      SetLabel(message);
      LoginPost(loginUrl, PostData, seconds / 2, done);
    });
  } else {
    LoginPost(loginUrl, PostData, seconds, done);
  }
}

void TForm12::LoginPost(const std::string& postUrl, const std::string& postData, int seconds,
                        std::function<void()> next) {
  // Cleared before the post so that an earlier answer does not count for this post.
  loginAnswered_ = false;
  afterLogin_ = std::move(next);
  page_->Post(postUrl, postData, kFormContentType);
  loginKeptLabel_ = label_;
  loginSecondsLeft_ = seconds;
  // The label shows one < for each second left under the kept text, and each CountDown tick
  // removes one.
  SetLabel(loginKeptLabel_ + "\n" + std::string(static_cast<std::size_t>(seconds), '<'));
  loginTimer_.start();
}

void TForm12::CountDown() {
  if (loginSecondsLeft_ > 0) --loginSecondsLeft_;
  SetLabel(loginKeptLabel_ + "\n" + std::string(static_cast<std::size_t>(loginSecondsLeft_), '<'));
  // The wait ends only when the seconds are used up, the site has answered and the fetch has not
  // ended.
  if (loginSecondsLeft_ > 0 || !loginAnswered_ || ended_) return;
  loginTimer_.stop();
  SetLabel(StatusText() + "\n");
  // next is moved out and the member cleared before the call, because next may start another
  // LoginPost that sets afterLogin_ again.
  std::function<void()> next = std::move(afterLogin_);
  afterLogin_ = nullptr;
  if (next) next();
}

void TForm12::httpFileGet1() {
  if (ended_ || url.empty()) return;
  // From here on, finished documents count as page documents rather than login answers.
  navigating_ = true;
  page_->Get(url);
}

void TForm12::DocumentComplete(const std::string& docUrl, bool ok) {
  if (ended_) return;
  if (!navigating_) {
    // The answer to a login form: neither counted nor saved.
    loginAnswered_ = true;
    // An answer that arrives after the seconds have run out ends the wait at once, rather than at
    // the next tick.
    if (loginSecondsLeft_ == 0 && loginTimer_.isActive()) CountDown();
    return;
  }
  SetLabel(label_ + ">");
  ++urlCallCount1;
  TestLogStr("Browser DocumentComplete", BrowserTraceUrl(docUrl));
  TestLogInt("Browser urlCallCount1", urlCallCount1);
  const BrowserSiteRoots roots = CurrentBrowserSiteRoots();
  if (!ok) {
    // A failed load is never saved. When the navigation itself failed no
    // further document comes; other pages also give up after ten.
    TestLogStr("Browser Failed", BrowserTraceUrl(docUrl));
    // Example: a failed first document ends the fetch. On a page that is not a site page the
    // eleventh failure ends it, and on a site page later failures leave it to the time-out.
    if (urlCallCount1 == 1 || (!IsBrowserSitePage(url, roots) && urlCallCount1 > 10)) End(false);
    return;
  }
  // The count and the roots are captured by value, so the callback decides with the values of this
  // document.
  const int count = urlCallCount1;
  page_->ReadDocument([this, docUrl, count, roots](const platform::BrowserPage::Document& doc) {
    // A document read after End is ignored.
    if (ended_) return;
    switch (DecideBrowserSave(url, returnUrl, docUrl, count, roots, doc.frameUrls)) {
      case BrowserSaveDecision::Save: Save(doc.html, docUrl); break;
      case BrowserSaveDecision::GiveUp: End(false); break;
      case BrowserSaveDecision::Wait: break;
    }
  });
}

void TForm12::Save(const std::string& html, const std::string& docUrl) {
  std::size_t unmapped = 0;
  // The HTML is converted by Utf8ToSjis and a CRLF is added; characters without a mapping are only
  // counted and logged.
  const std::string text = platform::Utf8ToSjis(html, &unmapped) + "\r\n";
  if (unmapped) TestLogInt("Browser Unmapped", static_cast<std::int32_t>(unmapped));
  const bool written = platform::WriteFileAtomic(outFileName, text);
  TestLogStr("Browser Saved", (written ? "" : "failed ") + platform::Utf8ToSjis(outFileName));
  // A page that redirects (into its folder, or to another page) has its
  // relative links and frames read from where it led, as the HTTP fetch does.
  // The address asked for in the engine's spelling is no other page.
  if (written && platform::CanonicalUrl(docUrl) != platform::CanonicalUrl(url)) owner_.redirectedTo = docUrl;
  End(written);
}

void TForm12::Button1Click() { End(false); }

void TForm12::End(bool keepFile) {
  // End runs once per show: a Save, time-out or Cancel that comes after the first End does
  // nothing.
  if (ended_) return;
  ended_ = true;
  navigating_ = false;
  loginTimer_.stop();
  timeout_.stop();
  if (page_) page_->Stop();
  if (!keepFile) RemoveFile(outFileName);
  // The result is Accepted when the file was kept and Rejected otherwise. FetchByBrowser returns 0
  // either way, so callers learn the outcome from whether the file exists.
  done(keepFile ? QDialog::Accepted : QDialog::Rejected);
}

int FetchByBrowser(WebFetcher& owner, const std::string& url, const std::string& returnUrl,
                   const std::string& outFileName, const std::string& loginId,
                   const std::string& loginPassword) {
  // The form is made once and kept on the owner; later calls reuse it, its login flags included.
  if (!owner.form12Created) {
    owner.Form12 = std::make_shared<TForm12>(owner);
    owner.form12Created = true;
  }
  TForm12& form = *owner.Form12;
  // A second call while the dialog shows returns 0 and leaves the running fetch's fields
  // untouched.
  if (form.isVisible()) return 0;  // a fetch is running already
  form.url = url;
  form.returnUrl = returnUrl;
  form.outFileName = outFileName;
  form.siteLoginId = loginId;
  form.siteLoginPassword = loginPassword;
  TestLogStr("Browser Url", BrowserTraceUrl(url));
  TestLogStr("Browser OutFile", platform::Utf8ToSjis(outFileName));
  form.SetLabel(owner.fetchStatusText + "\n" + owner.fetchDetailText + "\n");
  form.ShowModal();
  return 0;
}
