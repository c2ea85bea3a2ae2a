// The hidden browser page: a web page without a view on the process's one
// browser profile (its cookies kept in one folder for the program's life). It
// navigates by GET or POST, stops, reports each top-level load that began or
// finished, and reads the document's HTML by script. Nothing it shows can wait
// on the user: script dialogs, permission requests, new windows, downloads,
// logins asked by the server and bad certificates are all refused.
//
// The engine lives in a module of its own ("folivant-browser.so"), loaded
// when the first page is made, so a process that never browses never loads
// it. When the module cannot be loaded, every load of the page fails.
//
// Every answer arrives through the Qt event loop: the caller returns to the
// loop and goes on in the callback, and never waits for an answer inside one
// of these callbacks.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The folder that keeps the browser's cookies (made with mode 0700). Takes
// effect when the first page is made; until then unset means nothing is kept
// on disk. Page bodies are never kept there: the HTTP cache stays in memory.
// Tests give a temporary folder.
void SetBrowserStorageFolder(const std::string& folder);

class BrowserPage {
 public:
  BrowserPage();
  ~BrowserPage();
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  // A GET that keeps the page out of the history and reads nothing from the
  // cache. Addresses here are CP932 text; the engine gets them with their
  // unsafe bytes percent-encoded (EncodeUnsafeUrlBytes), and reports the
  // addresses of its documents in that form.
  void Get(const std::string& url);
  // A POST of body (its bytes as they stand) with the given Content-Type.
  void Post(const std::string& url, const std::string& body, const std::string& contentType);
  void Stop();

  // The current document: the outer HTML of its html element (UTF-8; empty
  // when there is none) and the addresses of its frames.
  struct Document {
    std::string html;
    std::vector<std::string> frameUrls;
  };
  // Reads the current document; done runs later from the event loop (never
  // when the page is destroyed first).
  void ReadDocument(std::function<void(const Document&)> done);

  // A top-level load began (the address navigated to).
  std::function<void(const std::string& url)> onLoadStarted;
  // A top-level load ended: its address and whether a document came (false
  // for a network error, the engine's error page or a load that stopped
  // without a document, such as a refused download). Loads cut short by the
  // next navigation are not reported.
  std::function<void(const std::string& url, bool ok)> onLoadFinished;

  // What the engine's module makes for each page. It reports loads through
  // the owner's callbacks.
  class Engine {
   public:
    virtual ~Engine() = default;
    virtual void Get(const std::string& url) = 0;
    virtual void Post(const std::string& url, const std::string& body,
                      const std::string& contentType) = 0;
    virtual void Stop() = 0;
    virtual void ReadDocument(std::function<void(const Document&)> done) = 0;
  };

 private:
  std::unique_ptr<Engine> engine_;
};

// The entry point of the engine's module: a page's engine for owner, on the
// profile kept in storageFolder (empty: in memory only; used by the first
// call alone).
using MakeBrowserEngineFunction = BrowserPage::Engine* (*)(BrowserPage* owner,
                                                           const char* storageFolder);
inline constexpr char kMakeBrowserEngineSymbol[] = "FolivantMakeBrowserEngine";

}  // namespace platform
