#include "app/driver.h"

#include <optional>

#include "app/table_path.h"
#include "app/usage_screen.h"
#include "dbf/table_structure.h"
#include "platform/describe_error.h"
#include "platform/file_identity.h"
#include "script/module_writer.h"

namespace {

bool means_yes(int key) { return key == 'y' || key == 'Y'; }

// The limit that `path` goes beyond, or 0 when it fits.
std::size_t over_path_limit(const Host& host, std::string_view path) {
  if (host.path_over_limit) return host.path_over_limit(path);
  return path.size() > host.max_path_length ? host.max_path_length : 0;
}

void say_too_long(const Host& host, std::size_t limit) {
  host.write_out("Output file name too long: at most " + std::to_string(limit) + " characters.\n");
}

// The output name dialogue: asks until a name is free or its overwrite is
// confirmed. Nothing when the input ends first.
std::optional<std::string> ask_output_name(const Host& host) {
  for (;;) {
    host.write_out("Enter name of output file: ");
    std::optional<ReplyLine> reply = host.read_line(host.max_path_length);
    if (!reply) {
      host.write_out("\nNo output file name given: the input has ended.\n");
      return std::nullopt;
    }
    if (reply->refused) continue;
    if (reply->too_long) {
      say_too_long(host, host.max_path_length);
      continue;
    }
    // The name ends at its first zero byte, as a C string does: the probe,
    // the file, the program name and the module all see that text alone.
    if (const std::size_t zero = reply->text.find('\0'); zero != std::string::npos) reply->text.resize(zero);
    if (const std::size_t limit = over_path_limit(host, reply->text)) {
      say_too_long(host, limit);
      continue;
    }
    if (!output_name_exists(reply->text)) return std::move(reply->text);
    host.write_out("\aFile " + reply->text + " already EXISTS!  Overwrite? ");
    const int key = host.read_key(true);
    host.write_out("\n");
    if (means_yes(key)) return std::move(reply->text);
  }
}

// Where standard output and standard error lead, once the module is made.
struct Streams {
  bool screen_is_module = false;
  bool errors_are_module = false;
};

// Every way out of a run passes here. Standard output is only the screen, so
// its failure never stops the run; it is told on standard error at the end,
// and the run is then no success. So is a screen left out because standard
// output is the module or the file it replaces, and a standard error that
// leads there is told nothing at all.
int end_run(const Host& host, int status, Streams streams = {}) {
  const int error = host.output_error();
  if (error == 0 && !streams.screen_is_module) return status;
  if (!streams.errors_are_module)
    host.write_err(error != 0 ? "Unable to write to standard output: " + describe_error(error) + "\n"
                              : "Unable to write to standard output: it is the output file\n");
  return 1;
}

}  // namespace

std::string format_date(const Date& date) {
  // MM/DD/YY, each part two digits.
  std::string text = "00/00/00";
  const int parts[] = {date.month, date.day, date.year};
  for (int i = 0; i < 3; ++i) {
    const int value = (parts[i] % 100 + 100) % 100;
    text[3 * i] = static_cast<char>('0' + value / 10);
    text[3 * i + 1] = static_cast<char>('0' + value % 10);
  }
  return text;
}

int run_program(const std::vector<std::string>& arguments, const Host& host, TableFileIndex directories) {
  // From version 3 on, slot 0 holds the program's path and the tables follow.
  const std::size_t first_table_slot = host.system_version().major >= 3 ? 1 : 0;
  if (arguments.size() <= first_table_slot) {
    host.write_out(usage_screen());
    return end_run(host, 1);
  }
  // A directory that a pattern could not read to its end has left its other
  // names out: told first, and the run is then no success.
  for (const std::string& line : directories.unread_directories) host.write_err(line + "\n");
  bool lost = !directories.unread_directories.empty();
  const std::string date_text = format_date(host.today());

  const std::optional<std::string> output_name = ask_output_name(host);
  if (!output_name) return end_run(host, 1);
  const std::string program_name = output_name->substr(base_name(*output_name));

  // What the dialogue has shown goes out before the module is made, so that
  // a standard output that is the named file keeps none of it.
  host.output_error();
  OutputChannel channel;
  std::string notice;
  if (!create_module_file(*output_name, channel.module_file, notice)) {
    host.write_out("\aERROR opening output file " + *output_name + ".\n");
    // Said after it, on standard error: why, where the system gave a reason.
    host.output_error();
    if (const std::string reason = module_creation_failure_line(channel.module_file); !reason.empty())
      host.write_err(reason);
    return end_run(host, 1);
  }
  // The module is known by what it is, not by its name: standard output or
  // standard error may lead to it or to the file it replaces, and a table
  // argument may name it. What would go there is never written: it would
  // cut into a module written in place, or be lost with the old file.
  const FileIdentity module_identity = file_identity(channel.module_file.handle, *output_name);
  const auto is_module = [&](const FileIdentity& stream) {
    return same_file(stream, module_identity) || same_file(stream, channel.module_file.replaced);
  };
  const Streams streams{is_module(standard_output_identity()), is_module(standard_error_identity())};
  const bool screen_is_module = streams.screen_is_module;
  const bool errors_are_module = streams.errors_are_module;
  const auto show = [&](std::string_view text) {
    if (!screen_is_module) host.write_out(text);
  };
  const auto tell = [&](std::string_view text) {
    if (errors_are_module) lost = true;
    else host.write_err(text);
  };
  if (!notice.empty()) tell(notice + "\n");

  show("Display Output to Screen? ");
  channel.echo = means_yes(host.read_key(false));
  show(channel.echo ? "y\n" : "n\n");
  channel.screen = show;
  if (screen_is_module) channel.echo = false;

  write_script_header(channel, program_name, date_text);

  TableReader reader;
  reader.index = std::move(directories);
  reader.index.output_file = module_identity;
  reader.index.output_new_path = channel.module_file.new_path;
  const ErrorLine report = tell;  // made once, not for each table
  std::string table_path;
  for (std::size_t slot = first_table_slot; slot < arguments.size(); ++slot) {
    table_path = arguments[slot];
    const std::size_t table_name_at = base_name(table_path);
    normalise_table_path(table_path, table_name_at);
    if (over_path_limit(host, table_path) != 0) {
      tell("Table path too long, skipped: " + arguments[slot] + "\n");
      continue;
    }
    if (const TableStructure* structure = read_table_structure(reader, table_path, arguments[slot], report))
      write_table_block(channel, std::string_view(table_path).substr(table_name_at), *structure);
    release_table(reader);
  }

  // The module stands under its name only once it is whole; a failed module
  // and a failed screen each get their own line.
  const bool module_written = finish_script(channel, program_name);
  if (!channel.module_file.late_notice.empty()) tell(channel.module_file.late_notice + "\n");
  if (!module_written) tell(module_failure_lines(channel.module_file));
  // A directory that could not be read may have hidden a table.
  lost = lost || !reader.index.unread_directories.empty();
  if (!module_written || lost || host.output_error() != 0 || screen_is_module) return end_run(host, 1, streams);
  host.write_out("\nSCHEMAKR Done!");
  return end_run(host, 0);
}

InformationRequest information_request(std::string_view only_argument, const InformationRequests& requests) {
  if (only_argument == "--help" || (requests.slash_question && only_argument == "/?")) return InformationRequest::usage;
  if (requests.version && only_argument == "--version") return InformationRequest::version;
  return InformationRequest::none;
}

int answer_information_request(InformationRequest request, const Host& host) {
  host.write_out(request == InformationRequest::version ? std::string("schemakr " SCHEMAKR_VERSION_TEXT "\n")
                                                        : usage_screen());
  return end_run(host, 0);
}
