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
