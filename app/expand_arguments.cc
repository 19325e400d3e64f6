#include "app/expand_arguments.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/directory_search.h"
#include "platform/name_bytes.h"
#include "platform/process.h"
#include "platform/table_file.h"
#include "platform/unread_directory.h"

namespace {

constexpr std::string_view out_of_memory = "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";

std::size_t first_wildcard(std::string_view text) {
  // "\\?\" and "\\.\" in front of a path ask the system to take the rest
  // as it stands; their '?' is part of that prefix, never a wildcard. No
  // other system has a file name that begins so (its search for one would
  // fail and leave the text as typed), so one rule serves every host.
  const std::size_t start = text.starts_with("\\\\?\\") || text.starts_with("\\\\.\\") ? 4 : 0;
  for (std::size_t i = first_byte_of_note(text, start, '*', '?'); i < text.size(); i += character_bytes(text, i))
    if (text[i] == '*' || text[i] == '?') return i;
  return std::string_view::npos;
}

// Where the directory prefix of a pattern ends, behind the nearest separator
// before its first wildcard; npos when the pattern is to be taken as typed,
// with no search: a colon can only be a drive designator, in the second byte.
// Read from the front, a character at a time, as every name rule reads.
std::size_t prefix_length(std::string_view text, std::size_t wildcard_at) {
  std::size_t last = std::string_view::npos;  // the last separator or colon
  for (std::size_t k = 0; k < wildcard_at; k += character_bytes(text, k))
    if (text[k] == '\\' || text[k] == '/' || text[k] == ':') last = k;
  if (last == std::string_view::npos) return 0;
  if (text[last] != ':') return last + 1;
  return last == 1 ? 2 : std::string_view::npos;
}

// The names a search for `name_pattern` in `prefix` gives, "." and ".."
// passed over, each handed to `take`. The search is run to its end; a
// `counting` one only counts.
template <typename Take>
void each_match(const std::string& prefix, const std::string& name_pattern, TableFileIndex* directories, bool counting,
                Take take) {
  DirectorySearch search;
  search.index = directories;
  search.counting = counting;
  std::string name;
  if (find_first_file(prefix, name_pattern, search, name)) {
    do {
      if (name != "." && name != "..") take(name);
    } while (find_next_file(search, name));
  }
  // The names read before a failure are kept.
  if (search.error != 0 && directories != nullptr)
    note_unread_directory(directories->unread_directories, prefix, search.error);
}

// How many entries the argument gives in the list: its matches, or itself.
std::size_t entry_count(std::string_view text, bool quoted, TableFileIndex* directories) {
  const std::size_t wildcard = quoted ? std::string_view::npos : first_wildcard(text);
  if (wildcard == std::string_view::npos) return 1;
  const std::size_t length = prefix_length(text, wildcard);
  if (length == std::string_view::npos) return 1;
  std::size_t matches = 0;
  each_match(std::string(text.substr(0, length)), std::string(text.substr(length)), directories, true,
             [&](const std::string&) { ++matches; });
  return matches == 0 ? 1 : matches;
}

void add_argument(std::vector<std::string>& list, std::string_view text, bool quoted, TableFileIndex* directories) {
  const std::size_t wildcard = quoted ? std::string_view::npos : first_wildcard(text);
  if (wildcard == std::string_view::npos) list.emplace_back(text);
  else expand_pattern(std::string(text), wildcard, list, directories);
}

// While the list is made, an allocation that finds no memory ends the run
// here, before the driver has written anything or touched any file. The
// allocator calls this in place of failing, so no allocation needs a check
// of its own and no host needs exceptions for it.
void end_listing_for_lack_of_memory() {
  write_error_handle(out_of_memory);
  end_process(255);
}

// `count(i)` tells how many entries argument i gives, `add(list, i)` appends
// them.
template <typename Count, typename Add>
std::vector<std::string> build_list(const std::string& slot0, std::size_t arguments, Count count, Add add) {
  const std::new_handler previous = std::set_new_handler(end_listing_for_lack_of_memory);
  // The entries are counted first, with a search of each pattern of its
  // own, so that the list is made once in its final size: grown by doubling,
  // a list of a thousand names would want room for three thousand at the
  // moment it moves, more than a small memory holds.
  std::size_t entries = 1;
  for (std::size_t i = 0; i < arguments; ++i) entries += count(i);
  std::vector<std::string> list;
  list.reserve(entries);
  // The room the rest of the run needs is taken next to the list and given
  // back at the end, so that the names cannot take it and it is free in one
  // piece.
  const std::unique_ptr<char[]> kept(memory_for_the_run > 0 ? new char[memory_for_the_run] : nullptr);
  // Slot 0 is the program's own path, which may hold '*' or '?' on some
  // systems; it is never taken as a pattern.
  list.push_back(slot0);
  for (std::size_t i = 0; i < arguments; ++i) add(list, i);
  std::set_new_handler(previous);
  return list;
}

}  // namespace

std::string slot0_text(SystemVersion version, std::string program_path) {
  return version.major == 2 ? "C" : std::move(program_path);
}

void expand_pattern(const std::string& text, std::size_t wildcard_at, std::vector<std::string>& list,
                    TableFileIndex* directories) {
  const std::size_t length = prefix_length(text, wildcard_at);
  if (length == std::string::npos) {
    list.push_back(text);
    return;
  }
  // The prefix stays exactly as typed.
  const std::string prefix = text.substr(0, length);
  const std::size_t first = list.size();
  each_match(prefix, text.substr(length), directories, false,
             [&](const std::string& name) { list.push_back(prefix + name); });
  if (list.size() == first) list.push_back(text);
  else std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
}

std::vector<std::string> expand_arguments(const std::string& slot0, const std::vector<SplitArgument>& split,
                                          TableFileIndex* directories) {
  return build_list(
      slot0, split.size(), [&](std::size_t i) { return entry_count(split[i].text, split[i].quoted, directories); },
      [&](std::vector<std::string>& list, std::size_t i) {
        add_argument(list, split[i].text, split[i].quoted, directories);
      });
}

std::vector<std::string> expand_arguments(const std::string& slot0, std::span<char* const> shell_arguments,
                                          TableFileIndex* directories) {
  return build_list(
      slot0, shell_arguments.size(), [&](std::size_t i) { return entry_count(shell_arguments[i], false, directories); },
      [&](std::vector<std::string>& list, std::size_t i) {
        add_argument(list, shell_arguments[i], false, directories);
      });
}
