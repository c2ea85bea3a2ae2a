// A command's failure reaches the user as a message in the program's words.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

// Memory running out in a command (a huge text on a small machine) is told as
// the program's own message, not as the library's "std::bad_alloc"; the
// program's own errors keep their text.
TEST(GuardedCall, FailuresAreToldInTheProgramsWords) {
  testing_support::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("メモリを確保できませんでした。")
      .ExpectMessage("memo.txtを保存できませんでした。")
      .ExpectMessage("予期しないエラーが発生しました。");
  EXPECT_FALSE(platform::RunGuarded([] { throw std::bad_alloc(); }));
  EXPECT_FALSE(platform::RunGuarded([] { throw platform::AppError(J("memo.txtを保存できませんでした。")); }));
  EXPECT_FALSE(platform::RunGuarded([] { throw 1; }));
  EXPECT_TRUE(platform::RunGuarded([] {}));
}

// Memory running out again while its box is open (a view failing the same
// way in the events the box lets through) puts no second box over the first;
// once it is closed, the next failure is told again.
TEST(GuardedCall, MemoryRunningOutIsToldOnceAtATime) {
  struct Modal : testing_support::ScriptedDialogs {
    bool inside = false;
    int MessageBox(const std::string& text, const std::string& caption, int flags) override {
      const int answer = ScriptedDialogs::MessageBox(text, caption, flags);
      if (!inside) {
        inside = true;
        EXPECT_FALSE(platform::RunGuarded([] { throw std::bad_alloc(); }));
        inside = false;
      }
      return answer;
    }
  } dialogs;
  dialogs.ExpectMessage("メモリを確保できませんでした。");
  EXPECT_FALSE(platform::RunGuarded([] { throw std::bad_alloc(); }));
  EXPECT_EQ(dialogs.shown().size(), 1u);
  dialogs.ExpectMessage("メモリを確保できませんでした。");
  EXPECT_FALSE(platform::RunGuarded([] { throw std::bad_alloc(); }));
  EXPECT_EQ(dialogs.shown().size(), 2u);
}
