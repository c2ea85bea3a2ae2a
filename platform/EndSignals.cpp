#include "platform/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace platform {
namespace {

int signalPair[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop

std::function<void()>& OnEnd() {
  static std::function<void()> onEnd;
  return onEnd;
}

// Only what is safe in a signal handler: one byte into the pair.
void Handler(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPair[0], &byte, 1);
  errno = saved;
}

}  // namespace

void CallOnEndSignals(std::function<void()> onEnd) {
  OnEnd() = std::move(onEnd);
  if (signalPair[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPair) != 0) return;
  auto* notifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(signalPair[1], bytes, sizeof bytes)) > 0)
      for (ssize_t i = 0; i < n; ++i)
        if (OnEnd()) OnEnd()();
  });
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal ignored when the program was started stays ignored: nohup
    // ignores SIGHUP so that the program outlives its terminal, and a shell
    // starts its background jobs with SIGINT ignored.
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = &Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A second Ctrl+C ends the program at once: a close that waits for a
    // patrol to end can still be cut short from the terminal.
    if (signal == SIGINT) action.sa_flags |= SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace platform
