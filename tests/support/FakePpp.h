// A scripted pppd world: a phone book of peers, a pid-file folder, and pon
// and poff stand-ins first on PATH that log their arguments and bring a fake
// ppp0 link up and down (a file). The link state the program reads comes
// from that file; nothing is dialled. Everything is put back at destruction.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "platform/Connection.h"
#include "platform/PppLinks.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

class FakePpp {
 public:
  // What the pon stand-in does: bring the link up, fail with a message on
  // stderr, or nothing (the line never answers).
  enum class Pon { Up, Fail, Nothing };

  FakePpp() {
    namespace fs = std::filesystem;
    fs::create_directories(Peers());
    fs::create_directories(Run());
    fs::create_directories(dir_.file("bin"));
    const std::string q = "'" + dir_.path() + "'";
    Script("bin/pon",
           "printf '%s|%s\\n' \"$#\" \"$1\" >> " + q + "/pon.log\n"
           "case \"$(cat " + q + "/pon.mode 2>/dev/null)\" in\n"
           "  up) : > " + q + "/link ;;\n"
           "  fail) echo 'pppd: not permitted to dial' >&2; exit 1 ;;\n"
           "esac\n");
    Script("bin/poff",
           "printf '%s|%s\\n' \"$#\" \"$1\" >> " + q + "/poff.log\n"
           "[ -f " + q + "/poff.stuck ] || rm -f " + q + "/link\n");
    SetPon(Pon::Up);
    platform::SetPppPeersFolder(Peers());
    platform::SetPppRunFolder(Run());
    platform::SetNetLinkSource([this] {
      std::vector<platform::NetLink> links{{"lo", 1, true, true, false, true}};
      if (LinkUp()) links.push_back({"ppp0", 9, true, false, true, true});
      return links;
    });
    oldPath_ = Env("PATH");
    setenv("PATH", (dir_.file("bin") + ":" + oldPath_).c_str(), 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      if (const char* v = std::getenv(name)) proxies_[name] = v;
      unsetenv(name);
    }
    oldTimes_ = platform::DialUpTimeouts();
  }
  ~FakePpp() {
    platform::SetPppPeersFolder({});
    platform::SetPppRunFolder({});
    platform::SetNetLinkSource({});
    platform::DialUpTimeouts() = oldTimes_;
    setenv("PATH", oldPath_.c_str(), 1);
    for (const auto& [name, value] : proxies_) setenv(name.c_str(), value.c_str(), 1);
  }
  FakePpp(const FakePpp&) = delete;
  FakePpp& operator=(const FakePpp&) = delete;

  std::string Peers() const { return dir_.file("peers"); }
  std::string Run() const { return dir_.file("run"); }
  std::string Path(const std::string& name) const { return dir_.file(name); }
  void AddPeer(const std::string& name) { WriteFile(Peers() + "/" + name, "/dev/ttyS0\n"); }
  void SetPon(Pon what) {
    WriteFile(dir_.file("pon.mode"), what == Pon::Up ? "up" : what == Pon::Fail ? "fail" : "none");
  }
  // poff that leaves the link up.
  void PoffStuck() { WriteFile(dir_.file("poff.stuck"), ""); }
  void SetLink(bool up) {
    if (up)
      WriteFile(dir_.file("link"), "");
    else
      std::filesystem::remove(dir_.file("link"));
  }
  bool LinkUp() const { return std::filesystem::exists(dir_.file("link")); }
  // "argc|first argument" per call.
  std::string PonLog() const { return ReadFile(dir_.file("pon.log")); }
  std::string PoffLog() const { return ReadFile(dir_.file("poff.log")); }
  // The pon or poff log once a pon or poff left running has written it
  // (bounded far above any load).
  std::string WaitForPonLog() const { return WaitForLog("pon.log"); }
  std::string WaitForPoffLog() const { return WaitForLog("poff.log"); }

  // Writes an executable shell script under the folder.
  void Script(const std::string& name, const std::string& body) {
    const std::string path = dir_.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

 private:
  std::string WaitForLog(const char* name) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadFile(dir_.file(name)).empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(dir_.file(name));
  }
  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
  TempDir dir_;
  std::string oldPath_;
  std::map<std::string, std::string> proxies_;
  platform::DialUpTimes oldTimes_;
};

}  // namespace testing_support
