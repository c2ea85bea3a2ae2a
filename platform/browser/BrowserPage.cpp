#include "platform/browser/BrowserPage.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVariant>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace platform {

namespace {

std::string& StorageFolder() {
  static std::string folder;
  return folder;
}

// The net error of a load cut short by the next navigation or by Stop.
constexpr int kLoadAborted = -3;

// The process's one profile, made with the first page and kept until the
// application ends. A profile on disk keeps its disk cache: on this engine a
// profile on disk without a cache never sends its requests. The requests
// themselves then skip the cache (see Get).
QWebEngineProfile& Profile() {
  static QWebEngineProfile* profile = [] {
    QWebEngineProfile* p = nullptr;
    const QString folder = QString::fromStdString(StorageFolder());
    if (folder.isEmpty()) {
      p = new QWebEngineProfile(QCoreApplication::instance());  // kept in memory only
      p->setHttpCacheType(QWebEngineProfile::NoCache);
    } else {
      QDir().mkpath(folder);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      p = new QWebEngineProfile(QStringLiteral("Folivant"), QCoreApplication::instance());
      p->setPersistentStoragePath(folder);
      p->setCachePath(folder + QStringLiteral("/Cache"));
      p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }
    QObject::connect(p, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    return p;
  }();
  return *profile;
}

// A page on which nothing waits for the user.
class QuietPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
    return {};
  }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
    return false;
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}
};

// The html element's outer HTML and the frame addresses (a frame of another
// origin by its src), read in a world of its own that the page's scripts
// cannot change.
const char kReadDocument[] = R"((function () {
  var root = document.getElementsByTagName('html')[0];
  var frames = [];
  var list = document.querySelectorAll('frame,iframe');
  for (var i = 0; i < list.length; i++) {
    var address = '';
    try { address = list[i].contentWindow.location.href; } catch (e) {}
    if (!address) address = list[i].src;
    if (address) frames.push(String(address));
  }
  return { html: root ? root.outerHTML : '', frames: frames };
})())";

QUrl ToUrl(const std::string& url) { return QUrl(QString::fromStdString(url)); }

}  // namespace

void SetBrowserStorageFolder(const std::string& folder) { StorageFolder() = folder; }

struct BrowserPage::Impl {
  // Set to false before the page goes, so answers the engine gives while
  // deleting it are dropped.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  QuietPage* page = nullptr;
};

BrowserPage::BrowserPage() : d_(std::make_unique<Impl>()) {
  d_->page = new QuietPage(&Profile());
  QWebEnginePage* page = d_->page;
  QObject::connect(page, &QWebEnginePage::certificateError,
                   [](const QWebEngineCertificateError& error) {
                     QWebEngineCertificateError refused = error;
                     refused.rejectCertificate();
                   });
  QObject::connect(page, &QWebEnginePage::authenticationRequired,
                   [](const QUrl&, QAuthenticator* auth) { *auth = QAuthenticator(); });
  QObject::connect(page, &QWebEnginePage::proxyAuthenticationRequired,
                   [](const QUrl&, QAuthenticator* auth, const QString&) {
                     *auth = QAuthenticator();
                   });
  QObject::connect(page, &QWebEnginePage::featurePermissionRequested,
                   [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                     page->setFeaturePermission(origin, feature,
                                                QWebEnginePage::PermissionDeniedByUser);
                   });
  QObject::connect(page, &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo& info) {
    const std::string url = info.url().toString().toStdString();
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        if (onLoadStarted) onLoadStarted(url);
        return;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorCode() == kLoadAborted) return;
        [[fallthrough]];
      case QWebEngineLoadingInfo::LoadStoppedStatus:  // such as a download refused
        if (onLoadFinished) onLoadFinished(url, false);
        return;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (onLoadFinished) onLoadFinished(url, !info.isErrorPage());
        return;
    }
  });
}

BrowserPage::~BrowserPage() {
  *d_->alive = false;
  d_->page->disconnect();
  delete d_->page;
}

void BrowserPage::Get(const std::string& url) {
  QWebEngineHttpRequest request(ToUrl(url));
  request.setHeader("Cache-Control", "no-cache");
  request.setHeader("Pragma", "no-cache");
  d_->page->load(request);
}

void BrowserPage::Post(const std::string& url, const std::string& body,
                       const std::string& contentType) {
  QWebEngineHttpRequest request(ToUrl(url), QWebEngineHttpRequest::Post);
  request.setHeader("Content-Type", QByteArray::fromStdString(contentType));
  request.setPostData(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
  d_->page->load(request);
}

void BrowserPage::Stop() { d_->page->triggerAction(QWebEnginePage::Stop); }

void BrowserPage::ReadDocument(std::function<void(const Document&)> done) {
  std::weak_ptr<bool> alive = d_->alive;
  d_->page->runJavaScript(
      QString::fromUtf8(kReadDocument), QWebEngineScript::ApplicationWorld,
      [alive, done = std::move(done)](const QVariant& result) {
        const auto living = alive.lock();
        if (!living || !*living) return;
        const QVariantMap map = result.toMap();
        Document doc;
        doc.html = map.value(QStringLiteral("html")).toString().toStdString();
        for (const QVariant& frame : map.value(QStringLiteral("frames")).toList())
          doc.frameUrls.push_back(frame.toString().toStdString());
        done(doc);
      });
}

}  // namespace platform
