// The Windows host where the system's answer cannot be had on demand: the
// console's line read, the directory search and the module's replace,
// through the host's places for them; and the module file where Wine's own
// volumes and pipes show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "platform/directory_search.h"
#include "platform/host.h"
#include "platform/output_file.h"
#include "platform/win32/console_read.h"
#include "platform/win32/replace_calls.h"
#include "platform/win32/search_calls.h"
#include "tests/support/temp_dir.h"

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
  struct Case {
    std::size_t length;
    bool too_long;
  };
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
struct Entry {
  std::wstring name, short_name;
};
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
    win32_search::calls = {[](const wchar_t*, WIN32_FIND_DATAW* found) -> HANDLE {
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
  struct Case {
    std::string pattern;
    std::vector<Entry> entries;
    Names expected;
  };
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

namespace {

const std::string module_text = "* a module\r\n? \"made\"\r\n";

void add_module_text(ModuleFile& file) {
  char* room = module_room(file, module_text.size());
  module_text_added(file, std::copy(module_text.begin(), module_text.end(), room));
}

// The new files of runs (".schemakr-" and a fresh part) in `directory`.
int new_files_in(const std::string& directory) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".schemakr-")) ++count;
  return count;
}

}  // namespace

TEST(ModuleFileOnWindows, NewFileIsMadeInTheDirectoryOfTheNamedFile) {
  // Beside the file it replaces, or where a new name will stand: never in
  // the directory above, which may refuse new files or be another volume.
  ScopedTempDir dir;
  ASSERT_TRUE(::CreateDirectoryW(L"sub", nullptr));
  write_file("sub\\OLD.PRG", "old");
  for (const std::string name : {"sub\\OLD.PRG", "sub\\NEW.PRG", "sub/NEW2.PRG"}) {
    SCOPED_TRACE(name);
    ModuleFile file;
    std::string notice;
    ASSERT_TRUE(create_module_file(name, file, notice));
    EXPECT_EQ("", notice);
    add_module_text(file);
    EXPECT_EQ(1, new_files_in("sub"));
    EXPECT_EQ(0, new_files_in("."));
    ASSERT_TRUE(close_module_file(file));
    EXPECT_EQ(module_text, read_file(name));
    EXPECT_EQ(0, new_files_in("sub"));
  }
}

TEST(ModuleFileOnWindows, NamedPipeIsWrittenInPlace) {
  // A pipe's name is no file on a disk: the module goes into the pipe, with
  // no new file made and nothing refused.
  ScopedTempDir dir;
  const std::wstring pipe_name = L"\\\\.\\pipe\\schemakr-test-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE pipe =
      ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
  std::string received;
  std::thread reader([&] {
    ::ConnectNamedPipe(pipe, nullptr);
    char buffer[4096];
    DWORD got;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) received.append(buffer, got);
  });
  {
    ModuleFile file;
    std::string notice;
    const bool made = create_module_file(std::string(pipe_name.begin(), pipe_name.end()), file, notice);
    EXPECT_TRUE(made) << module_creation_failure_line(file);
    EXPECT_EQ("", notice);
    if (made) {
      EXPECT_TRUE(file.in_place);
      EXPECT_EQ("", file.new_path);
      add_module_text(file);
      EXPECT_TRUE(close_module_file(file)) << module_failure_lines(file);
    }
  }
  // The reader ends when the writer has gone; one that came and went here
  // ends it when none came.
  ::CloseHandle(::CreateFileW(pipe_name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  reader.join();
  ::CloseHandle(pipe);
  EXPECT_EQ(module_text, received);
  EXPECT_EQ(0, new_files_in("."));
}

namespace {

// How the stand-in for ReplaceFileW fails, and whether MoveFileExW then
// works as the system's or refuses.
enum class Replace { takes_old_file_away, refused };
Replace replace_fails = Replace::refused;
bool move_refused = false;

struct FailingReplace {
  FailingReplace(Replace replace, bool refuse_move) {
    replace_fails = replace;
    move_refused = refuse_move;
    win32_replace::calls = {[](const wchar_t* replaced, const wchar_t*, const wchar_t*, DWORD, void*, void*) -> BOOL {
                              if (replace_fails == Replace::refused) {
                                ::SetLastError(ERROR_ACCESS_DENIED);
                                return FALSE;
                              }
                              // What ReplaceFileW gives when it has moved the old file away and
                              // the new one could not take its name.
                              ::DeleteFileW(replaced);
                              ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
                              return FALSE;
                            },
                            [](const wchar_t* existing, const wchar_t* new_name, DWORD flags) -> BOOL {
                              if (move_refused) {
                                ::SetLastError(ERROR_ACCESS_DENIED);
                                return FALSE;
                              }
                              return ::MoveFileExW(existing, new_name, flags);
                            }};
  }
  ~FailingReplace() { win32_replace::calls = saved; }
  win32_replace::Calls saved = win32_replace::calls;
};

}  // namespace

TEST(ModuleFileOnWindows, ReplaceThatFailsHalfWayKeepsTheModule) {
  // The old file is never lost with the new one: when ReplaceFileW has
  // taken the old file away, the new one is moved to the name, and when
  // that fails too the new file is kept and named, the one module left.
  struct Case {
    std::string name;
    Replace replace;
    bool move_refused;
    bool placed;
    std::string at_name;  // what OLD.PRG holds after the run ("": gone)
    bool new_file_kept;
  };
  const Case cases[] = {
      {"refused, the old file kept", Replace::refused, false, false, "old", false},
      {"the old file taken away, the new one moved after", Replace::takes_old_file_away, false, true, module_text,
       false},
      {"the old file taken away, the move refused", Replace::takes_old_file_away, true, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("OLD.PRG", "old");
    ModuleFile file;
    std::string notice;
    ASSERT_TRUE(create_module_file("OLD.PRG", file, notice));
    add_module_text(file);
    bool placed;
    {
      FailingReplace failing(c.replace, c.move_refused);
      placed = close_module_file(file);
    }
    EXPECT_EQ(c.placed, placed);
    EXPECT_EQ(c.at_name, file_exists("OLD.PRG") ? read_file("OLD.PRG") : "");
    EXPECT_EQ(c.new_file_kept ? 1 : 0, new_files_in("."));
    if (c.new_file_kept) {
      EXPECT_EQ(module_text, read_file(file.new_path));
      EXPECT_NE(std::string::npos, module_failure_lines(file).find("Unable to remove " + file.new_path + ": "))
          << module_failure_lines(file);
    }
  }
}

TEST(ModuleFileOnWindows, StopLineNeverGoesIntoTheFileTheModuleReplaces) {
  // Standard error appended to the file the module replaces (`2>>OUT.PRG`):
  // a stop leaves that file as it was, with no line added, since the line
  // would say "unchanged" of a file it changes. To another file the line
  // is written.
  struct Case {
    std::string name;
    std::string error_file;
    std::string told;
  };
  const Case cases[] = {{"to the replaced file", "OUT.PRG", ""},
                        {"to another file", "ERR.TXT", "SCHEMAKR stopped: OUT.PRG is unchanged\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("OUT.PRG", "old");
    if (c.error_file != "OUT.PRG") write_file(c.error_file, "");
    const std::wstring error_name(c.error_file.begin(), c.error_file.end());
    const HANDLE error =
        ::CreateFileW(error_name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, error);
    const HANDLE saved_error = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetStdHandle(STD_ERROR_HANDLE, error);
    ModuleFile file;
    std::string notice;
    const bool made = create_module_file("OUT.PRG", file, notice);
    if (made) {
      add_module_text(file);
      EXPECT_TRUE(abandon_module_file("SCHEMAKR stopped"));
    }
    ::SetStdHandle(STD_ERROR_HANDLE, saved_error);
    ::CloseHandle(error);
    ASSERT_TRUE(made);
    EXPECT_EQ("old", read_file("OUT.PRG"));
    if (c.error_file != "OUT.PRG") {
      EXPECT_EQ(c.told, read_file(c.error_file));
    }
    EXPECT_EQ(0, new_files_in("."));
  }
}
