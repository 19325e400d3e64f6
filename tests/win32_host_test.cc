// The Windows host where the system's answer cannot be had on demand: the
// console's line read, through the host's place for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <windows.h>

#include "platform/host.h"
#include "platform/win32/console_read.h"

namespace {

// What the console hands out: the characters typed, at most as many as each
// call asks for, as the console's line editor hands out a line; then none,
// with `error_at_end` as the last error.
std::wstring typed;
std::size_t handed = 0;
DWORD error_at_end = ERROR_SUCCESS;

BOOL typed_line(wchar_t* chunk, DWORD size, DWORD* got) {
  const std::size_t count = std::min<std::size_t>(size, typed.size() - handed);
  std::copy_n(typed.data() + handed, count, chunk);
  handed += count;
  *got = static_cast<DWORD>(count);
  if (count == 0) ::SetLastError(error_at_end);
  return TRUE;
}

struct TypedConsole {
  TypedConsole(std::wstring text, DWORD error = ERROR_SUCCESS) {
    typed = std::move(text);
    handed = 0;
    error_at_end = error;
    win32_console::line_read = typed_line;
  }
  ~TypedConsole() { win32_console::line_read = nullptr; }
};

constexpr std::size_t longest_path = 32767;

}  // namespace

TEST(ConsoleReply, ControlCEndsTheRunAsTheControlEventDoes) {
  // Ctrl-C at the prompt: ReadConsoleW gives no characters and
  // ERROR_OPERATION_ABORTED. The run ends with Windows' status for Ctrl-C,
  // not as an input that has ended.
  EXPECT_EXIT(
      {
        TypedConsole console(L"", ERROR_OPERATION_ABORTED);
        system_host().read_line(longest_path);
      },
      ::testing::ExitedWithCode(static_cast<int>(0xC000013A)), "");
}

TEST(ConsoleReply, OnlyAnEndOfTheInputEndsIt) {
  for (const std::wstring& line : {std::wstring(), std::wstring(L"\x1A\r\n")}) {
    SCOPED_TRACE(line.size());
    TypedConsole console(line);
    EXPECT_FALSE(system_host().read_line(longest_path).has_value());
  }
}

TEST(ConsoleReply, LongLinesComeWhole) {
  // A line of many more characters than one call takes, and the longest
  // reply, of 32,767 units, against one unit more.
  struct Case { std::size_t length; bool too_long; };
  for (const Case c : {Case{3000, false}, Case{longest_path, false}, Case{longest_path + 1, true}}) {
    SCOPED_TRACE(c.length);
    TypedConsole console(std::wstring(c.length, L'A') + L"\r\n");
    const std::optional<ReplyLine> reply = system_host().read_line(longest_path);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(c.too_long, reply->too_long);
    EXPECT_EQ(c.too_long ? std::string() : std::string(c.length, 'A'), reply->text);
  }
}
