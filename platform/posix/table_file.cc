#include "platform/table_file.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_identity.h"
#include "platform/posix/directory_listings.h"
#include "platform/posix/folded_names.h"
#include "platform/posix/io.h"

namespace {

// No blocking on a FIFO without a writer, and never a controlling terminal.
constexpr int open_flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads the directory for a lookup, replacing what was known of it. `again`:
// for a name of the listing that no longer opens. A directory that cannot be
// listed is noted for the reader to tell, once, and is not read again.
void read_directory(std::string_view prefix, FoldedDirectory& folded, bool again, TableFileIndex& index) {
  folded.names.clear();
  folded.order.clear();
  folded.listed_by_search = false;
  folded.read_again = folded.read_again || again;
  // A directory that is missing, or no directory, has no names to tell of.
  int error = 0;
  if (!posix_io::read_directory_names(std::string(prefix), folded.names, &error) && errno != ENOENT && errno != ENOTDIR)
    error = errno;
  if (error != 0) {
    folded.unlisted = true;
    index.unlisted = {std::string(prefix), error};
  }
  sort_names(folded);
}

// The names a table is looked for under before its other case twins, in
// this order: the name as typed, when it differs from the table path only in
// case, and the table path's own; and whether each has been tried.
struct FirstNames {
  std::string_view name[2];
  bool tried[2] = {false, false};
  bool gone[2] = {false, false};  // tried, and not there
  int count = 0;

  bool holds(std::string_view other) const {
    for (int i = 0; i < count; ++i)
      if (name[i] == other) return true;
    return false;
  }
};

// The opening of one table: the names tried in turn until one is a table.
struct Opening {
  const TableFileIndex& index;
  unsigned char* data;
  std::size_t wanted, room;
  int fd = -1;           // the table
  TableRead first = {};  // what its first read brought
  int fallback = -1;     // the first entry passed over that opened: the module or a directory
  TableRead fallback_read = {};
  FileIdentity fallback_identity = {};
  int error = ENOENT;    // why the last name did not open
  bool missing = false;  // a name tried was not there (gone, or a link that leads nowhere)
  bool refused = false;  // a name was there but the system refused it: no other is tried

  // While the module is a new file of this run, no name that existed before
  // the run leads to it but its own and links: only then is the identity of
  // a table asked for. Written in place, any table may be it.
  bool links_matter() const { return !index.output_file.empty() && !index.output_new_path.empty(); }
  bool may_be_module(std::string_view name, bool link) const {
    if (index.output_file.empty()) return false;
    return !links_matter() || link || last_component(name) == last_component(index.output_new_path);
  }

  // True when `name` opens as a table: its first bytes are then in `data`.
  // The module and a directory (which shows only when read) are kept aside,
  // for when no other name leads to a table.
  bool table_at(const char* name) {
    // A symbolic link refuses to open when it is not followed, and is then
    // opened followed; so a link is known for what it is at no cost to the
    // files that are none.
    bool link = false;
    int opened = ::open(name, open_flags | (links_matter() ? O_NOFOLLOW : 0));
    if (opened < 0 && errno == ELOOP && links_matter()) {
      link = true;
      opened = ::open(name, open_flags);
    }
    if (opened < 0) {
      error = errno;
      if (error == ENOENT || error == ELOOP) missing = true;
      else refused = true;
      return false;
    }
    FileIdentity identity;
    bool module = false;
    if (may_be_module(name, link)) {
      struct stat status;
      if (::fstat(opened, &status) == 0) identity = posix_io::identity_of(status);
      module = same_file(identity, index.output_file);
    }
    const TableRead got = module ? TableRead{} : read_table_bytes(opened, data, wanted, room);
    if (!module && !got.directory) {
      fd = opened;
      first = got;
      known(opened, std::move(identity));
      return true;
    }
    if (fallback < 0) {
      fallback = opened;
      fallback_read = got;
      fallback_identity = std::move(identity);
    } else {
      ::close(opened);
    }
    return false;
  }

  // The identity of the table opened, when it was taken, so that asking for
  // it again costs no call.
  static void known(int opened, FileIdentity identity) {
    posix_io::known_table = {identity.empty() ? -1 : opened, std::move(identity)};
  }

  // The table, else what was kept aside, else fd -1 with errno telling why.
  TableOpening result() {
    if (fd >= 0) {
      if (fallback >= 0) ::close(fallback);
      return {fd, first, true};
    }
    if (fallback >= 0 && !refused) {
      known(fallback, std::move(fallback_identity));
      return {fallback, fallback_read, false};
    }
    if (fallback >= 0) ::close(fallback);
    posix_io::known_table = {-1, {}};
    errno = error;
    return {};
  }
};

// Tries the names of the listing for the last component of `path`: the
// first names where the listing holds them and they have not been tried,
// then the other twins byte-wise. The path for each is made behind the
// directory part in room kept for the whole run; in the current directory
// the block of names serves, each name ended by its zero byte. True when one
// was a table, or the system refused one.
bool open_listed(FoldedDirectory& dir, const std::string& path, std::size_t name_at, FirstNames& first_names,
                 Opening& opening, bool& listed) {
  const std::string_view name = std::string_view(path).substr(name_at);
  const FoldedVariants variants = variants_of(dir, name);
  opening.missing = false;
  listed = variants.begin != variants.end;
  static std::string room;
  const auto open_variant = [&](std::string_view variant) {
    if (name_at == 0) return opening.table_at(variant.data());
    room.assign(path);
    room.replace(name_at, variant.size(), variant);
    return opening.table_at(room.c_str());
  };
  for (int i = 0; i < first_names.count; ++i)
    for (auto at = variants.begin; at != variants.end; ++at) {
      if (listed_name(dir, *at) != first_names.name[i]) continue;
      // A name of the listing that was tried as it stands and was not there
      // has gone since the listing was made.
      if (first_names.tried[i]) {
        opening.missing = opening.missing || first_names.gone[i];
        break;
      }
      first_names.tried[i] = true;
      if (open_variant(listed_name(dir, *at)) || opening.refused) return true;
      break;
    }
  for (auto at = variants.begin; at != variants.end; ++at) {
    const std::string_view variant = listed_name(dir, *at);
    if (first_names.holds(variant)) continue;
    if (open_variant(variant) || opening.refused) return true;
  }
  return false;
}

}  // namespace

DirectoryListings& listings_of(TableFileIndex& index) {
  if (!index.listings) index.listings = {new DirectoryListings, [](DirectoryListings* listings) { delete listings; }};
  return *index.listings;
}

TableOpening open_table_file(const std::string& path, const std::string& as_given, TableFileIndex& index,
                             unsigned char* data, std::size_t wanted, std::size_t room) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view prefix = std::string_view(path).substr(0, name_at);
  const std::string_view name = std::string_view(path).substr(name_at);
  Opening opening{index, data, wanted, room};

  // The name the user gave comes first when only the case of its letters
  // tells it from the table path: on this file system that case is the
  // user's choice. Its directory part is the table path's own.
  const bool typed_first = as_given.size() == path.size() && as_given != path && compare_folded(as_given, path) == 0;
  FirstNames first_names;
  if (typed_first) first_names.name[first_names.count++] = std::string_view(as_given).substr(name_at);
  first_names.name[first_names.count++] = name;
  // One of them opened as it stands: true when it is a table or the system
  // refused it.
  const auto open_first_name = [&](int i) {
    first_names.tried[i] = true;
    opening.missing = false;
    const std::string& whole = typed_first && i == 0 ? as_given : path;
    if (opening.table_at(whole.c_str()) || opening.refused) return true;
    first_names.gone[i] = opening.missing;
    return false;
  };
  const auto open_first_names = [&] {
    for (int i = 0; i < first_names.count; ++i)
      if (!first_names.tried[i] && open_first_name(i)) return true;
    return false;
  };

  auto& directories = listings_of(index).by_prefix;
  auto known = directories.find(prefix);
  if (known == directories.end()) {
    if (open_first_names() || name.empty()) return opening.result();
    known = directories.emplace(prefix, FoldedDirectory{}).first;
    read_directory(prefix, known->second, false, index);
  } else if (typed_first || as_given == path) {
    // The name the user gave, when it is the table path or a case twin of
    // it, is opened at once: a name a search found is there, and no listing
    // needs to be looked through for it.
    if (open_first_name(0)) return opening.result();
  }
  // Once a directory has been read, its index answers at once; a first name
  // it does not know is still tried, for a file made since.
  FoldedDirectory& dir = known->second;
  bool listed = false;
  if (open_listed(dir, path, name_at, first_names, opening, listed)) return opening.result();
  const bool listed_name_gone = listed && opening.missing;
  if (open_first_names()) return opening.result();
  // The directory is read once more when a listing made for a wildcard at the
  // start lacks the name, or when the names it gave have gone (renamed since).
  if (!dir.unlisted && ((!listed && dir.listed_by_search) || (listed_name_gone && !dir.read_again))) {
    read_directory(prefix, dir, listed, index);
    open_listed(dir, path, name_at, first_names, opening, listed);
  }
  return opening.result();
}

TableRead read_table_bytes(int fd, unsigned char* data, std::size_t wanted, std::size_t room) {
  const long got = posix_io::read_at_least(fd, data, wanted, room);
  if (got < 0) return TableRead{0, true, errno == EISDIR};
  return TableRead{static_cast<std::size_t>(got), false, false};
}

void close_table_file(int fd) {
  if (fd < 0) return;
  if (fd == posix_io::known_table.fd) posix_io::known_table = {-1, {}};
  ::close(fd);
}
