#include "app/expand_arguments.h"

#include <algorithm>
#include <new>

#include "platform/directory_search.h"
#include "platform/process.h"

namespace {

constexpr std::string_view out_of_memory = "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";

std::size_t first_wildcard(std::string_view text) {
  // "\\?\" and "\\.\" in front of a path ask the system to take the rest
  // as it stands; their '?' is part of that prefix, never a wildcard. No
  // other system has a file name that begins so (its search for one would
  // fail and leave the text as typed), so one rule serves every host.
  const std::size_t start = text.starts_with("\\\\?\\") || text.starts_with("\\\\.\\") ? 4 : 0;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] == '*' || text[i] == '?') return i;
  return std::string_view::npos;
}

void add_argument(std::vector<std::string>& list, std::string_view text, bool quoted,
                  TableFileIndex* directories) {
  const std::size_t wildcard = quoted ? std::string_view::npos : first_wildcard(text);
  if (wildcard == std::string_view::npos)
    list.emplace_back(text);
  else
    expand_pattern(std::string(text), wildcard, list, directories);
}

// While the list is made, an allocation that finds no memory ends the run
// here, before the driver has written anything or touched any file. The
// allocator calls this in place of failing, so no allocation needs a check
// of its own and no host needs exceptions for it.
void end_for_lack_of_memory() {
  write_error_handle(out_of_memory);
  end_process(255);
}

template <typename Each>
std::vector<std::string> build_list(const std::string& first_slot, std::size_t count, Each each) {
  const std::new_handler previous = std::set_new_handler(end_for_lack_of_memory);
  // Slot 0 is the program's own path, which may hold '*' or '?' on some
  // systems; it is never taken as a pattern.
  std::vector<std::string> list;
  list.reserve(1 + count);
  list.push_back(first_slot);
  // The list is left as it grew: making it smaller would hold both copies
  // at once, the moment of the run that needs the most memory.
  for (std::size_t i = 0; i < count; ++i) each(list, i);
  std::set_new_handler(previous);
  return list;
}

}  // namespace

std::string first_slot_text(double version, std::string program_path) {
  return static_cast<int>(version) == 2 ? "C" : std::move(program_path);
}

void expand_pattern(const std::string& text, std::size_t wildcard_at, std::vector<std::string>& list,
                    TableFileIndex* directories) {
  // The nearest separator before the first wildcard ends the directory prefix.
  std::size_t separator = std::string::npos;
  for (std::size_t k = wildcard_at; k-- > 0;) {
    if (text[k] == '\\' || text[k] == '/' || text[k] == ':') {
      separator = k;
      break;
    }
  }
  // A colon can only be a drive designator, in the second byte.
  if (separator != std::string::npos && text[separator] == ':' && separator != 1) {
    list.push_back(text);
    return;
  }
  const std::size_t prefix_length = separator == std::string::npos ? 0 : separator + 1;
  const std::string prefix = text.substr(0, prefix_length);

  const std::string name_pattern = text.substr(prefix_length);
  std::string name;
  // The matches are counted in a search of their own first, so that the list
  // grows once, by what this pattern adds, and keeps the room it had for the
  // arguments still to come: grown by doubling, a list of a thousand names
  // would want room for two thousand at the moment it moves, more than a
  // small memory holds. A search is always run to its end.
  std::size_t matches = 0;
  {
    DirectorySearch counting;
    counting.index = directories;
    if (find_first_file(prefix, name_pattern, counting, name)) {
      do matches += name != "." && name != "..";
      while (find_next_file(counting, name));
    }
  }
  if (matches > 0 && list.size() + matches > list.capacity())
    list.reserve(std::max(list.size() + matches, list.capacity() + matches - 1));

  DirectorySearch search;
  search.index = directories;
  const std::size_t first = list.size();
  if (matches > 0 && find_first_file(prefix, name_pattern, search, name)) {
    do {
      if (name != "." && name != "..") list.push_back(prefix + name);
    } while (find_next_file(search, name));
  }
  if (list.size() == first)
    list.push_back(text);
  else
    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
}

std::vector<std::string> expand_arguments(const std::string& first_slot,
                                                         const std::vector<SplitArgument>& split,
                                                         TableFileIndex* directories) {
  return build_list(first_slot, split.size(), [&](std::vector<std::string>& list, std::size_t i) {
    add_argument(list, split[i].text, split[i].quoted, directories);
  });
}

std::vector<std::string> expand_arguments(const std::string& first_slot,
                                                         std::span<char* const> shell_arguments,
                                                         TableFileIndex* directories) {
  return build_list(first_slot, shell_arguments.size(), [&](std::vector<std::string>& list, std::size_t i) {
    add_argument(list, shell_arguments[i], false, directories);
  });
}
