// The module's way to its name, the same on every host; each step is one of
// the host's primitives (platform/module_file.h).
//
// A file on a disk under the name is replaced: the module is written to a
// new file beside it, which takes the old file's access once it is whole and
// is then renamed over the name, so that the name holds the old module or
// the new one and never a part. A new name is made the same way. Until the
// rename the named file is untouched, and a run that ends early removes the
// new file. Written in place, into the named file itself, are a name that is
// no file on a disk (a device, a pipe, a descriptor), and a file that a
// rename could not replace with its access kept: that is decided before the
// first table is read wherever a look can tell, and said in one line.
//
// A signal, a break or a lack of memory can end the run at any moment; the
// record each step keeps (platform/module_stop.h) tells the handler what to
// remove and what to say.
#include "platform/module_file.h"
#include "platform/describe_error.h"

#include "platform/module_file_io.h"

namespace {

// Opens the named file itself for the module; the host marks it `cut` when
// it is a file on a disk that it emptied. 0 or the system's code.
int begin_in_place(ModuleFile& file, bool file_on_disk) {
  module_host::hold_stops();
  const int error = module_host::open_in_place(file, file_on_disk);
  if (error == 0) {
    file.in_place = true;
    if (file.cut) record_for_stop(file, ModuleAtStop::named_file);
  }
  module_host::release_stops();
  return error;
}

bool refuse(ModuleFile& file, int error) {
  module_host::let_go_of_name(file);
  file.error = error;
  file.failed = ModuleStep::create;
  return false;
}

// Puts the closed new file under the name; 0 or the system's code.
int place(ModuleFile& file) {
  module_host::hold_stops();
  const int error = module_host::put_in_place(file);
  if (error == 0) {
    clear_for_stop();
    file.new_path.clear();
    file.new_name.clear();
    module_host::let_go_of_name(file);
  }
  module_host::release_stops();
  return error;
}

}  // namespace

bool create_module_file(const std::string& name, ModuleFile& file, std::string& notice) {
  file = ModuleFile{};
  file.name = name;
  const NameLook look = module_host::look_at_name(name, file);
  switch (look.kind) {
    case NameKind::refused: return refuse(file, look.error);
    case NameKind::other:
      // A device, a pipe or a descriptor of this process: the module goes
      // there as it is written.
      file.existed = true;
      if (const int error = begin_in_place(file, false); error != 0) return refuse(file, error);
      return true;
    case NameKind::file:
      file.existed = true;
      if (!look.in_place_reason.empty()) {
        if (const int error = begin_in_place(file, true); error != 0) return refuse(file, error);
        notice = module_in_place_notice(name, look.in_place_reason);
        return true;
      }
      break;
    case NameKind::none: break;
  }
  // No stop comes between the new file's creation and its record, so that a
  // handler never leaves it behind.
  module_host::hold_stops();
  const int error = module_host::make_new_file(file);
  if (error == 0) record_for_stop(file, ModuleAtStop::new_file);
  module_host::release_stops();
  if (error == 0) return true;
  // A directory that lets its files be written but takes no new one: the
  // module goes to the named file itself, as it must.
  if (!module_host::new_file_refused(file, error)) return refuse(file, error);
  if (const int in_place = begin_in_place(file, true); in_place != 0) return refuse(file, in_place);
  notice = module_in_place_notice(name, "its directory takes no new file (" + describe_error(error) + ")");
  return true;
}

bool close_module_file(ModuleFile& file) {
  if (file.handle < 0 && file.new_name.empty()) return file.error == 0;
  if (finish_module_writing(file) && !file.in_place) {
    // The new file replaces an old one only with the old one's access: when
    // it could not take it, its bytes go into the named file itself.
    using module_host::AttributesGiven;
    const AttributesGiven attributes = file.existed ? module_host::give_old_attributes(file) : AttributesGiven{};
    if (attributes.error != 0 && !attributes.access_differs) {
      file.error = attributes.error;
      file.failed = ModuleStep::place;
    } else if (attributes.error != 0) {
      module_host::hold_stops();
      record_for_stop(file, ModuleAtStop::copying);
      module_host::release_stops();
      file.late_notice = module_in_place_notice(
          file.name, "the new file could not take its access (" + describe_error(attributes.error) + ")");
      if (const int copied = module_host::copy_into_named_file(file); copied != 0) {
        file.error = copied;
        file.failed = ModuleStep::write;
      } else {
        file.cut = false;
      }
      discard_module_file(file);
      return file.error == 0;
    } else if (const int placed = place(file); placed != 0) {
      file.error = placed;
      file.failed = ModuleStep::place;
    }
  }
  if (file.error != 0) {
    discard_module_file(file);
  } else if (file.in_place) {
    clear_for_stop();
    module_host::let_go_of_name(file);
  }
  return file.error == 0;
}

void discard_module_file(ModuleFile& file) {
  if (file.handle >= 0) close_module_handle(file.handle);
  file.handle = -1;
  module_host::hold_stops();
  clear_for_stop();
  if (!file.new_name.empty()) {
    // A new file that cannot be removed stays named, so that it can be told.
    file.remove_error = module_host::remove_new_file(file);
    if (file.remove_error == 0) {
      file.new_path.clear();
      file.new_name.clear();
    }
  }
  module_host::let_go_of_name(file);
  module_host::release_stops();
}

std::string fresh_module_name(unsigned long seed, int attempt) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".schemakr-";
  unsigned long long state = seed + static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 6; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    name.push_back(letters[(state >> 33) % (sizeof letters - 1)]);
  }
  return name;
}
