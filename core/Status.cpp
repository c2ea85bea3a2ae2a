/*
 * Keeps the last status text in a function-local static and forwards each new text to whichever
 * sink the main window connected, checking first that the sink is set. Passing texts go to the
 * passing sink, or to the plain status sink when none is set. The trace writes the current status
 * and a message to the trace sink and appends both to TestLog.txt in workDir; the labelled forms
 * do so only when debugMode is on. The error log appends three lines and a 33-dash separator to
 * ErrLog.txt and tells standard error when that append fails.
 */
#include "core/Status.h"

#include <cerrno>

#include "core/Globals.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"

namespace {
// Function-local statics are built on first use, so a status call made before any sink is
// connected sees an empty text and an empty sink.
std::string& Current() {
  static std::string s;
  return s;
}
std::function<void(const std::string&)>& StatusSink() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::function<void(const std::string&)>& PassingStatusSink() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::function<void(const std::string&)>& TraceSink() {
  static std::function<void(const std::string&)> f;
  return f;
}
}  // namespace

void ShowStatus(const std::string& text) {
  Current() = text;
  if (StatusSink()) StatusSink()(text);
}

// Current() is updated before forwarding, so StatusText() reports the new text even when the
// passing sink shows it later.
void ShowPassingStatus(const std::string& text) {
  Current() = text;
  if (PassingStatusSink())
    PassingStatusSink()(text);
  else if (StatusSink())
    StatusSink()(text);
}

const std::string& StatusText() { return Current(); }

void SetStatusSink(std::function<void(const std::string&)> sink) { StatusSink() = std::move(sink); }
void SetPassingStatusSink(std::function<void(const std::string&)> sink) { PassingStatusSink() = std::move(sink); }
void SetTraceSink(std::function<void(const std::string&)> sink) { TraceSink() = std::move(sink); }

void WriteTestLog(const std::string& message) {
  // The status is copied first, so the logged status is the one current when the call began even
  // if a sink changes it.
  const std::string status = Current();
  if (TraceSink()) {
    TraceSink()(status);
    TraceSink()(message);
  }
  // Each entry is two CRLF-ended lines, the status and then the message, and is written whether or
  // not a trace sink is set.
  platform::AppendToFile(platform::JoinPath(workDir, "TestLog.txt"), status + "\r\n" + message + "\r\n");
}

void TestLogStr(const std::string& label, const std::string& value) {
  if (!debugMode) return;
  WriteTestLog(label + "=" + value);
}

void TestLogInt(const std::string& label, std::int32_t value) {
  if (!debugMode) return;
  WriteTestLog(label + "=" + std::to_string(value));
}

void WriteErrLog(const std::string& first, const std::string& second, const std::string& third) {
  if (platform::AppendToFile(platform::JoinPath(workDir, "ErrLog.txt"),
                             first + "\r\n" + second + "\r\n" + third + "\r\n" + std::string(33, '-') + "\r\n"))
    return;
  // A log that cannot be written (a full disk, no file descriptor left) must
  // not swallow the failure it was to keep, often the same one: an automatic
  // run that quits afterwards leaves no other trace of it.
  const int err = errno;
  platform::TellOnStandardError("ErrLog.txt に書き込めません（" + platform::SystemErrorTextUtf8(err) +
                                "）: " + platform::SjisToUtf8(first) + " / " + platform::SjisToUtf8(second) + " / " +
                                platform::SjisToUtf8(third));
}
