// The browser engine's module: the hidden page on Qt WebEngine behind
// BrowserPage::Engine. Only BrowserPage loads it, at the first page.
#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include "platform/BrowserPage.h"

namespace platform {

namespace {

// The folder of the profile on disk, set by the first page.
QString& StorageFolder() {
  static QString folder;
  return folder;
}

// The net error of a load cut short by the next navigation or by Stop.
constexpr int kLoadAborted = -3;

// Removes the disk cache that earlier versions kept in the profile's folder:
// it holds the bodies of the pages read. A link is removed, never followed.
void RemoveOldDiskCache(const QString& folder) {
  const QString cache = folder + QStringLiteral("/Cache");
  const QFileInfo info(cache);
  if (info.isSymLink())
    QFile::remove(cache);
  else if (info.isDir())
    QDir(cache).removeRecursively();
}

// The process's one profile, made with the first page and kept until the
// application ends. Its HTTP cache stays in memory, so no page body is
// written to disk; a profile on disk keeps only its cookies and the like
// there. (Such a profile needs a cache of some kind: without one this engine
// never sends its requests.) The requests themselves skip the cache (see Get).
QWebEngineProfile& Profile() {
  static QWebEngineProfile* profile = [] {
    QWebEngineProfile* p = nullptr;
    const QString folder = StorageFolder();
    if (folder.isEmpty()) {
      p = new QWebEngineProfile(QCoreApplication::instance());  // kept in memory only
      p->setHttpCacheType(QWebEngineProfile::NoCache);
    } else {
      QDir().mkpath(folder);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      RemoveOldDiskCache(folder);
      p = new QWebEngineProfile(QStringLiteral("Folivant"), QCoreApplication::instance());
      p->setPersistentStoragePath(folder);
      p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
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

class WebEngine final : public BrowserPage::Engine {
 public:
  explicit WebEngine(BrowserPage& owner);
  ~WebEngine() override;
  void Get(const std::string& url) override;
  void Post(const std::string& url, const std::string& body, const std::string& contentType) override;
  void Stop() override;
  void ReadDocument(std::function<void(const BrowserPage::Document&)> done) override;

 private:
  // Set to false before the page goes, so answers the engine gives while
  // deleting it are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QuietPage* page_ = nullptr;
};

WebEngine::WebEngine(BrowserPage& owner) {
  page_ = new QuietPage(&Profile());
  QWebEnginePage* page = page_;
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
  BrowserPage* o = &owner;
  QObject::connect(page, &QWebEnginePage::loadingChanged, [o](const QWebEngineLoadingInfo& info) {
    // Encoded as it was sent: the plain form would decode "%E8%A1%A8" into
    // the character, and the address would no longer match the one asked for.
    const std::string url = info.url().toString(QUrl::FullyEncoded).toStdString();
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        if (o->onLoadStarted) o->onLoadStarted(url);
        return;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorCode() == kLoadAborted) return;
        [[fallthrough]];
      case QWebEngineLoadingInfo::LoadStoppedStatus:  // such as a download refused
        if (o->onLoadFinished) o->onLoadFinished(url, false);
        return;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (o->onLoadFinished) o->onLoadFinished(url, !info.isErrorPage());
        return;
    }
  });
}

WebEngine::~WebEngine() {
  *alive_ = false;
  page_->disconnect();
  delete page_;
}

void WebEngine::Get(const std::string& url) {
  QWebEngineHttpRequest request(ToUrl(url));
  request.setHeader("Cache-Control", "no-cache");
  request.setHeader("Pragma", "no-cache");
  page_->load(request);
}

void WebEngine::Post(const std::string& url, const std::string& body,
                     const std::string& contentType) {
  QWebEngineHttpRequest request(ToUrl(url), QWebEngineHttpRequest::Post);
  request.setHeader("Content-Type", QByteArray::fromStdString(contentType));
  request.setPostData(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
  page_->load(request);
}

void WebEngine::Stop() { page_->triggerAction(QWebEnginePage::Stop); }

void WebEngine::ReadDocument(std::function<void(const BrowserPage::Document&)> done) {
  std::weak_ptr<bool> alive = alive_;
  page_->runJavaScript(
      QString::fromUtf8(kReadDocument), QWebEngineScript::ApplicationWorld,
      [alive, done = std::move(done)](const QVariant& result) {
        const auto living = alive.lock();
        if (!living || !*living) return;
        const QVariantMap map = result.toMap();
        BrowserPage::Document doc;
        doc.html = map.value(QStringLiteral("html")).toString().toStdString();
        for (const QVariant& frame : map.value(QStringLiteral("frames")).toList())
          doc.frameUrls.push_back(frame.toString().toStdString());
        done(doc);
      });
}

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::BrowserPage::Engine*
FolivantMakeBrowserEngine(platform::BrowserPage* owner, const char* storageFolder) {
  static const bool once = [storageFolder] {
    platform::StorageFolder() = QString::fromUtf8(storageFolder ? storageFolder : "");
    return true;
  }();
  (void)once;
  return new platform::WebEngine(*owner);
}
