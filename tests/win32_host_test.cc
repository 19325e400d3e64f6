// The Windows host where the system's answer cannot be had on demand: the
// console's line read and the directory search, through the host's places
// for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/directory_search.h"
#include "platform/host.h"
#include "platform/win32/console_read.h"
#include "platform/win32/search_calls.h"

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

namespace {

// What the system's search returns, whatever the pattern: each entry's long
// name and its short name (empty: none of its own).
struct Entry { std::wstring name, short_name; };
std::vector<Entry> returned;
std::size_t next_entry = 0;
int searches_open = 0;

void give(std::size_t at, WIN32_FIND_DATAW* found) {
  *found = WIN32_FIND_DATAW{};
  found->dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  returned[at].name.copy(found->cFileName, MAX_PATH - 1);
  returned[at].short_name.copy(found->cAlternateFileName, 13);
}

struct ReturnedEntries {
  explicit ReturnedEntries(std::vector<Entry> entries) {
    returned = std::move(entries);
    next_entry = 0;
    win32_search::calls = {
        [](const wchar_t*, WIN32_FIND_DATAW* found) -> HANDLE {
          if (returned.empty()) {
            ::SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
          }
          ++searches_open;
          give(next_entry++, found);
          return reinterpret_cast<HANDLE>(1);
        },
        [](HANDLE, WIN32_FIND_DATAW* found) -> BOOL {
          if (next_entry == returned.size()) {
            ::SetLastError(ERROR_NO_MORE_FILES);
            return FALSE;
          }
          give(next_entry++, found);
          return TRUE;
        },
        [](HANDLE) -> BOOL {
          --searches_open;
          return TRUE;
        }};
  }
  ~ReturnedEntries() { win32_search::calls = saved; }
  win32_search::Calls saved = win32_search::calls;
};

std::vector<std::string> found_names(const std::string& pattern) {
  std::vector<std::string> names;
  DirectorySearch search;
  std::string name;
  for (bool more = find_first_file("", pattern, search, name); more; more = find_next_file(search, name))
    names.push_back(name);
  return names;
}

}  // namespace

TEST(DirectorySearch, EveryEntryIsMatchedByItsLongName) {
  // The same check whether an entry has a short name of its own or not
  // (volumes without 8.3 names give none), by the system's rule; it only
  // leaves out what the search returned.
  using Names = std::vector<std::string>;
  struct Case { std::string pattern; std::vector<Entry> entries; Names expected; };
  const Case cases[] = {
      // What Wine's search returns for "*.": every name.
      {"*.", {{L"ABC", L""}, {L"abcdefghijkl", L"ABCDEF~1"}, {L"A.DBF", L""}}, {"ABC", "abcdefghijkl"}},
      {"*.", {{L"ABC", L""}, {L"abcdefghijkl", L""}, {L"A.DBF", L""}}, {"ABC", "abcdefghijkl"}},
      {"A?.DBF", {{L"A.DBF", L""}, {L"AB.DBF", L""}, {L"ABC.DBF", L""}}, {"A.DBF", "AB.DBF"}},
      {"abcdefghi?.dbf", {{L"abcdefghi.dbf", L"ABCDEF~1.DBF"}}, {"abcdefghi.dbf"}},
      {"abcdefghi?.dbf", {{L"abcdefghi.dbf", L""}}, {"abcdefghi.dbf"}},
      // Found through their short names alone.
      {"*.dbf", {{L"data.dbf_old", L"DATA~1.DBF"}, {L"ab.dbfx", L""}, {L"A.DBF", L""}}, {"A.DBF"}},
      {"*.dbf", {{L"data.dbf_old", L"DATA~1.DBF"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " over " + std::to_string(c.entries.size()) + " entries");
    ReturnedEntries search(c.entries);
    EXPECT_EQ(c.expected, found_names(c.pattern));
    EXPECT_EQ(0, searches_open);
  }
}
