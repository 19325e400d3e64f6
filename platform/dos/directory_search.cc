// The directory search of DOS: find first (4Eh) and find next (4Fh) with
// the whole pattern and attribute mask 10h, so that ordinary files and
// subdirectories are found and DOS itself leaves hidden and system files
// out. The results come in a transfer area of the program's own, set with
// 1Ah: the one in the program segment prefix holds the command tail. A
// search that DOS ends with an error other than "no more files" is told.
#include "platform/directory_search.h"

#include "platform/dos/dos.h"

namespace {

constexpr std::uint32_t search_attributes = 0x10;
constexpr std::size_t name_offset = 0x1E;

unsigned char transfer_area[43];

// What an open search's handle points to: the transfer area holds its
// state, and only one search is open at a time.
void* const open_marker = transfer_area;

void take_name(std::string& name) {
  const char* const found = reinterpret_cast<const char*>(transfer_area + name_offset);
  std::size_t length = 0;
  while (length < 13 && found[length] != '\0') ++length;
  name.assign(found, length);
}

}  // namespace

DirectorySearch::~DirectorySearch() { handle = nullptr; }

bool find_first_file(const std::string& directory, const std::string& name_pattern, DirectorySearch& search,
                     std::string& name) {
  search.handle = nullptr;
  search.name_pattern = name_pattern;
  // Set for every search: the module's file may have used another.
  dos::call({.ax = 0x1A00, .dx = dos::offset_of(transfer_area)});
  const std::string pattern = directory + name_pattern;
  const dos::Registers r = dos::call({.ax = 0x4E00, .cx = search_attributes, .dx = dos::offset_of(pattern.c_str())});
  if (r.carry) {
    // No match, or no such directory; anything else is a directory that is
    // there but could not be read.
    if (r.ax != 2 && r.ax != 3 && r.ax != 18) search.error = static_cast<int>(r.ax);
    return false;
  }
  search.handle = open_marker;
  take_name(name);
  return true;
}

bool find_next_file(DirectorySearch& search, std::string& name) {
  if (search.handle == nullptr) return false;
  dos::Registers r;
#ifdef SCHEMAKR_TEST_SEAMS
  // Where a disk fails part-way through a directory: 4Fh refuses.
  if (dos::test_seam('F')) r = dos::Registers{.ax = 5, .carry = true};
  else
#endif
    r = dos::call({.ax = 0x4F00});
  if (r.carry) {
    // 18 is the end of the directory; any other code a failure, which
    // leaves the names found so far.
    if (r.ax != 18) search.error = static_cast<int>(r.ax);
    search.handle = nullptr;
    return false;
  }
  take_name(name);
  return true;
}
