#include "platform/BrowserPage.h"

#include <QGuiApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QTimer>
#include <QtGlobal>

#include "platform/FileIo.h"
#include "platform/Http.h"
#include "platform/OnDemand.h"

// Qt's shared GL context, as the browser engine itself reaches it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace platform {

namespace {

const char kModuleName[] = "folivant-browser.so";

std::string& StorageFolder() {
  static std::string folder;
  return folder;
}

// The engine wants a GL context shared with Qt's before it loads. Made as
// the engine makes it when a program links it (after the QApplication, with
// the default format), but only now: made at start-up it would load the GL
// driver at every start. It goes with the application.
void MakeSharedGlContext() {
  if (qt_gl_global_share_context() ||
      !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return;
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  qt_gl_set_global_share_context(context);
}

// The module is looked for beside the program, then where the build put it.
// It is loaded once and never unloaded: the engine keeps threads and exit
// routines of its own.
MakeBrowserEngineFunction LoadEngine() {
  static const MakeBrowserEngineFunction make = []() -> MakeBrowserEngineFunction {
    MakeSharedGlContext();
    std::string errors;
    if (void* found = ModuleFunction(kModuleName, FOLIVANT_BROWSER_MODULE, kMakeBrowserEngineSymbol, errors))
      return reinterpret_cast<MakeBrowserEngineFunction>(found);
    qWarning("The browser module %s could not be loaded:%s", kModuleName, errors.c_str());
    return nullptr;
  }();
  return make;
}

// A page without the engine: every load fails, from the event loop as the
// engine's answers come.
class NoEngine final : public BrowserPage::Engine {
 public:
  explicit NoEngine(BrowserPage& owner) : owner_(owner) {}
  void Get(const std::string& url) override { Fail(url); }
  void Post(const std::string& url, const std::string&, const std::string&) override { Fail(url); }
  void Stop() override {}
  void ReadDocument(std::function<void(const BrowserPage::Document&)> done) override {
    QTimer::singleShot(0, &context_, [done = std::move(done)] { done({}); });
  }

 private:
  void Fail(const std::string& url) {
    QTimer::singleShot(0, &context_, [this, url] {
      if (owner_.onLoadFinished) owner_.onLoadFinished(url, false);
    });
  }
  BrowserPage& owner_;
  QObject context_;  // its timers go with the page
};

}  // namespace

void SetBrowserStorageFolder(const std::string& folder) { StorageFolder() = folder; }

BrowserPage::BrowserPage() {
  if (const MakeBrowserEngineFunction make = LoadEngine())
    engine_.reset(make(this, StorageFolder().c_str()));
  if (!engine_) engine_ = std::make_unique<NoEngine>(*this);
}

BrowserPage::~BrowserPage() = default;

// Addresses come as the program keeps them (Shift_JIS); the engine reads
// text as UTF-8, so every byte it could misread goes percent-encoded, as the
// HTTP client sends it.
void BrowserPage::Get(const std::string& url) { engine_->Get(EncodeUnsafeUrlBytes(url)); }

void BrowserPage::Post(const std::string& url, const std::string& body,
                       const std::string& contentType) {
  engine_->Post(EncodeUnsafeUrlBytes(url), body, contentType);
}

void BrowserPage::Stop() { engine_->Stop(); }

void BrowserPage::ReadDocument(std::function<void(const Document&)> done) {
  engine_->ReadDocument(std::move(done));
}

}  // namespace platform
