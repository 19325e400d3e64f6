// The built program when the world fails around it: tables that change under
// it, outputs that cannot be had, closed or vanishing standard streams, few
// open files. After every run the tables are exactly as before and nothing
// but the module was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "tests/support/dbf_bytes.h"
#include "tests/support/golden.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string program = SCHEMAKR_PATH;
const std::string name_prompt = "Enter name of output file: ";
const std::string echo_prompt = "Display Output to Screen? ";

int exit_status(const PipedRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

// Every entry under the current directory, by its path from there: a file
// by its bytes, a link by where it leads, anything else by its kind.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    const auto status = entry.symlink_status();
    entries[name] = std::filesystem::is_regular_file(status) ? read_file(name)
                    : std::filesystem::is_symlink(status)
                        ? "<link to " + std::filesystem::read_symlink(name).string() + ">"
                    : std::filesystem::is_directory(status) ? "<directory>"
                                                            : "<other>";
  }
  return entries;
}

// The names whose entries differ between two snapshots, for a failure's
// message: the entries themselves may be large.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, bytes] : before)
    if (!after.contains(name)) names += " gone:" + name;
    else if (after.at(name) != bytes) names += " changed:" + name;
  for (const auto& [name, bytes] : after)
    if (!before.contains(name)) names += " new:" + name;
  return names;
}

// The program with `library` preloaded and `variables` in its environment.
RunOptions preloading(const std::string& library, std::vector<std::pair<std::string, std::string>> variables) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // The preloaded library comes before the sanitizer's runtime, which is
  // then told not to mind.
  variables.push_back({"LD_PRELOAD", library});
  variables.push_back({"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"});
  return {.environment = std::move(variables)};
}

// The program with the close of the file `name` failing with EIO after the
// file is closed, as a write error that shows only then.
RunOptions failing_close_of(const std::string& name) {
  return preloading(FAILING_CLOSE_PATH, {{"SCHEMAKR_TEST_FAILING_CLOSE", name}});
}

// One way a call of the system fails: the call of `kind` (open, read, write,
// close, fstat, opendir, readdir, rename, fsync, unlink, ftruncate) gives
// `error`; with `from_then_on` every later one of the kind fails too. With
// a `signal`, the call is made and the signal follows it instead.
struct CallFailure {
  std::string kind;
  int error = 0;
  bool from_then_on = false;
  int signal = 0;
};

// The program with the `at`th call of the failure's kind failing, counted
// from 1 over the calls of that kind alone.
RunOptions failing_call(const CallFailure& failure, long at) {
  std::vector<std::pair<std::string, std::string>> variables = {
      {"SCHEMAKR_TEST_FAIL_KIND", failure.kind},
      {"SCHEMAKR_TEST_FAIL_AT", std::to_string(at)},
      {"SCHEMAKR_TEST_FAIL_ERRNO", std::to_string(failure.error)}};
  if (failure.from_then_on) variables.push_back({"SCHEMAKR_TEST_FAIL_FROM_THEN_ON", "1"});
  if (failure.signal != 0) variables.push_back({"SCHEMAKR_TEST_SIGNAL_AFTER", std::to_string(failure.signal)});
  return preloading(FAILING_CALL_PATH, std::move(variables));
}

// The calls of each kind that the program makes in a run with `arguments`
// and `input`; the run itself is given back in `run`. `also_preloaded` (a
// library) and `variables` change the run besides.
std::map<std::string, long> calls_of_run(const std::vector<std::string>& arguments, const std::string& input,
                                         PipedRun& run, const std::string& also_preloaded = "",
                                         std::vector<std::pair<std::string, std::string>> variables = {}) {
  const std::string counts_dir = make_temp_directory("schemakr-counts");
  const std::string counts_file = counts_dir + "/counts";
  variables.push_back({"SCHEMAKR_TEST_CALL_COUNTS", counts_file});
  const std::string libraries = also_preloaded.empty() ? FAILING_CALL_PATH : also_preloaded + " " + FAILING_CALL_PATH;
  run = run_piped(program, arguments, input, preloading(libraries, std::move(variables)));
  std::map<std::string, long> counts;
  std::istringstream lines(read_file(counts_file));
  std::string kind;
  long count;
  while (lines >> kind >> count) counts[kind] = count;
  std::filesystem::remove_all(counts_dir);
  return counts;
}

const std::vector<TestField> customer_fields = {{"CUSTNO", 'N', 6, 0}, {"NAME", 'C', 30, 0}, {"BALANCE", 'N', 10, 2}};

// The whole module `program` of a run today over tables of the CUSTOMER
// table's fields, one block for each of `tables`.
std::string module_of(const std::string& program, const std::vector<std::string>& tables) {
  std::string text = worked_example_module(today_text());
  for (std::size_t at; (at = text.find("MAKEDBFS.PRG")) != std::string::npos;) text.replace(at, 12, program);
  const std::size_t blocks_at = text.find("IF .NOT. FILE"), trailer_at = text.find("RETURN\r\n");
  std::string blocks;
  for (const std::string& table : tables) blocks += plain_table_block(table, customer_fields);
  return text.substr(0, blocks_at) + blocks + text.substr(trailer_at);
}

// The new files left in the current directory.
std::vector<std::string> new_files_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (const std::string name = entry.path().filename(); name.starts_with(".schemakr-")) names.push_back(name);
  return names;
}

}  // namespace

TEST(FaultRun, TheRunNeverMistakesItsOwnFiles) {
  const std::string table = customer_table();
  struct Case {
    std::string name;
    std::function<void()> make;  // the entries of the folder
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> module_names;  // every name of the module, the one typed first
    std::vector<std::string> blocks = {};
    std::string err;
    int status = 0;
    RunOptions options = {};
    std::function<void()> at_first_prompt = {};
    std::function<void()> at_screen_question = {};  // the input ends there
  };
  const Case cases[] = {
      // On Linux the module is another file than the table it is named like;
      // the lookup passes over it to the table.
      {.name = "the module named as a table in another case",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF"},
       .input = "CUSTOMER.dbf\nn",
       .module_names = {"CUSTOMER.dbf"},
       .blocks = {"CUSTOMER.dbf"},
       .err = ""},
      // The module is written beside the named file and replaces it only when
      // whole: until then a table of that name, or a link to it, is the table
      // it was and keeps its block.
      {.name = "a table the user chose to overwrite with the module",
       .make = [&] { write_file("CUSTOMER.DBF", table), write_file("ORDERS.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER", "ORDERS"},
       .input = "CUSTOMER.DBF\nyn",
       .module_names = {"CUSTOMER.DBF"},
       .blocks = {"CUSTOMER.dbf", "ORDERS.dbf"},
       .err = ""},
      {.name = "a pattern that finds the module",
       .make = [&] { write_file("CUSTOMER.DBF", table), write_file("ORDERS.DBF", table); },
       .arguments = {"schemakr", "*.DBF"},
       .input = "ORDERS.DBF\nYn",
       .module_names = {"ORDERS.DBF"},
       .blocks = {"CUSTOMER.dbf", "ORDERS.dbf"},
       .err = ""},
      {.name = "the module reached by another name",
       .make = [&] { write_file("OUT.PRG", table), std::filesystem::create_hard_link("OUT.PRG", "TWIN.DBF"); },
       .arguments = {"schemakr", "TWIN"},
       .input = "OUT.PRG\nyn",
       .module_names = {"OUT.PRG"},
       .blocks = {"TWIN.dbf"},
       .err = ""},
      {.name = "a symbolic link to the output name",
       .make = [&] { write_file("OUT.PRG", table), std::filesystem::create_symlink("OUT.PRG", "LINK.DBF"); },
       .arguments = {"schemakr", "LINK"},
       .input = "OUT.PRG\nyn",
       .module_names = {"OUT.PRG"},
       .blocks = {"LINK.dbf"},
       .err = ""},
      // A link made during the run can lead to the new file: a link is known
      // for what it is.
      {.name = "a symbolic link to the new file, made during the run",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "LINK", "CUSTOMER"},
       .input = "OUT.PRG\n",
       .module_names = {"OUT.PRG"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "LINK.dbf is the output file, skipped\n",
       .status = 0,
       .at_screen_question =
           [] {
             for (const auto& entry : std::filesystem::directory_iterator("."))
               if (entry.path().filename().string().starts_with(".schemakr-"))
                 std::filesystem::create_symlink(entry.path().filename(), "LINK.DBF");
           }},
      // Written in place, the module is the named file: a link to it, hard or
      // symbolic, leads to the module.
      {.name = "links to a module written in place",
       .make =
           [&] {
             write_file("OUT.PRG", table), write_file("ORDERS.DBF", table);
             std::filesystem::create_hard_link("OUT.PRG", "TWIN.DBF");
             std::filesystem::create_symlink("OUT.PRG", "LINK.DBF");
             std::filesystem::permissions(".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
           },
       .arguments = {"schemakr", "TWIN", "LINK", "ORDERS"},
       .input = "OUT.PRG\nyn",
       .module_names = {"OUT.PRG", "TWIN.DBF"},
       .blocks = {"ORDERS.dbf"},
       .err = "Writing OUT.PRG in place: its directory takes no new file (Permission denied)\n"
              "TWIN.dbf is the output file, skipped\nLINK.dbf is the output file, skipped\n"},
      // Standard output leads to the module: nothing more goes there once the
      // module is made, and the module is whole.
      {.name = "standard output that is the module",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF"},
       .input = "same.prg\nyn",
       .module_names = {"same.prg"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "Unable to write to standard output: it is the output file\n",
       .status = 1,
       .options = {.standard_output_file = "same.prg"}},
      {.name = "standard output that is the module, shown on the screen",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF"},
       .input = "same.prg\nyy",
       .module_names = {"same.prg"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "Unable to write to standard output: it is the output file\n",
       .status = 1,
       .options = {.standard_output_file = "same.prg"}},
      // Standard error leads there: a line told after the module is begun is
      // lost with the old file, and the status says so; a run with nothing
      // to tell loses nothing.
      {.name = "standard error that is the module",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF", "MISSING"},
       .input = "same.prg\nyn",
       .module_names = {"same.prg"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "",
       .status = 1,
       .options = {.standard_error_file = "same.prg"}},
      {.name = "standard error that is the module, nothing to tell",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF"},
       .input = "same.prg\nyn",
       .module_names = {"same.prg"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "",
       .status = 0,
       .options = {.standard_error_file = "same.prg"}},
      {.name = "both streams that are the module",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF", "MISSING"},
       .input = "same.prg\nyy",
       .module_names = {"same.prg"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "",
       .status = 1,
       .options = {.output_file = "same.prg"}},
      // A directory that takes no new file (its second open the new file's,
      // after the directory's, or the third, after the probe of an old
      // one): the module is written in place, and said so; the named file
      // is then the module and no table.
      {.name = "a directory that takes no new file",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER.DBF"},
       .input = "OUT.PRG\nn",
       .module_names = {"OUT.PRG"},
       .blocks = {"CUSTOMER.dbf"},
       .err = "Writing OUT.PRG in place: its directory takes no new file (Permission denied)\n",
       .status = 0,
       .options = failing_call({"open", EACCES}, 2)},
      {.name = "a table overwritten in place",
       .make = [&] { write_file("CUSTOMER.DBF", table), write_file("ORDERS.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER", "ORDERS"},
       .input = "CUSTOMER.DBF\nyn",
       .module_names = {"CUSTOMER.DBF"},
       .blocks = {"ORDERS.dbf"},
       .err = "Writing CUSTOMER.DBF in place: its directory takes no new file (Permission denied)\n"
              "CUSTOMER.dbf is the output file, skipped\n",
       .status = 0,
       .options = failing_call({"open", EACCES}, 3)},
      // Standard output and the module both the null device: no file on a
      // disk, so the screen is no module and the run is a success.
      {.name = "standard output and the module the null device",
       .make = [&] { write_file("CUSTOMER.DBF", table); },
       .arguments = {"schemakr", "CUSTOMER"},
       .input = "/dev/null\nyn",
       .module_names = {"/dev/null"},
       .err = "",
       .status = 0,
       .options = {.standard_output_file = "/dev/null"}},
      // Entries that are there under the exact name but are no table.
      {.name = "a link that leads nowhere beside the table",
       .make = [&] { write_file("CUSTOMER.DBF", table), std::filesystem::create_symlink("NOWHERE", "customer.dbf"); },
       .arguments = {"schemakr", "customer"},
       .input = "OUT.PRG\nn",
       .module_names = {"OUT.PRG"},
       .blocks = {"customer.dbf"},
       .err = ""},
      {.name = "a directory beside the table",
       .make = [&] { write_file("ORDERS.DBF", table), std::filesystem::create_directory("orders.dbf"); },
       .arguments = {"schemakr", "orders"},
       .input = "OUT.PRG\nn",
       .module_names = {"OUT.PRG"},
       .blocks = {"orders.dbf"},
       .err = ""},
      {.name = "a link that leads nowhere and no table",
       .make = [&] { std::filesystem::create_symlink("NOWHERE", "lonely.dbf"); },
       .arguments = {"schemakr", "lonely", "alone"},
       .input = "OUT.PRG\nn",
       .module_names = {"OUT.PRG"},
       .err = "Unable to open lonely.dbf\nUnable to open alone.dbf\n"},
      // Renamed after the start-up listed it: the folder is read once more.
      {.name = "a table renamed during the run",
       .make = [&] { write_file("X.DBF", table), write_file("Y.DBF", table); },
       .arguments = {"schemakr", "*.DBF"},
       .input = "OUT.PRG\nn",
       .module_names = {"OUT.PRG"},
       .blocks = {"X.dbf", "Y.dbf"},
       .err = "",
       .status = 0,
       .at_first_prompt = [] { std::filesystem::rename("X.DBF", "X.Dbf"), std::filesystem::rename("Y.DBF", "y.DBF"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    c.make();
    std::map<std::string, std::string> before = snapshot();
    RunOptions options = c.options;
    options.permissions_bind = true;
    if (c.at_first_prompt)
      options.at_first_prompt = [&] {
        c.at_first_prompt();
        before = snapshot();
      };
    if (c.at_screen_question)
      options.after_input = [&](pid_t) {
        c.at_screen_question();
        before = snapshot();
        std::erase_if(before, [](const auto& entry) { return entry.first.starts_with(".schemakr-"); });
      };
    const PipedRun run = run_piped(program, c.arguments, c.input, options);
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    if (c.options.standard_output_file.empty() && c.options.output_file.empty()) {
      EXPECT_EQ(c.status == 0, run.out.ends_with("SCHEMAKR Done!")) << run.out;
    }
    const std::string& module = c.module_names.front();
    if (std::filesystem::is_regular_file(module)) {
      EXPECT_EQ(module_of(module, c.blocks), read_file(module));
    }
    // Nothing else changed.
    auto after = snapshot();
    for (const std::string& name : c.module_names) {
      EXPECT_EQ(read_file(module), after[name]) << name;
      before.erase(name), after.erase(name);
    }
    EXPECT_EQ(before, after);
  }
}

TEST(FaultRun, StandardOutputThatIsTheModuleGetsNoPromptAfterItsCreation) {
  // Killed while the screen question waits: the module has not replaced the
  // named file, which holds what the dialogue wrote there before the module
  // was begun and nothing after, not even the next prompt.
  struct Case {
    std::string input, shown;
  };
  const Case cases[] = {
      {.input = "same.prg\ny", .shown = "Enter name of output file: \aFile same.prg already EXISTS!  Overwrite? y\n"},
      {.input = "other.prg\nnOLD.PRG\nY",
       .shown = "Enter name of output file: \aFile other.prg already EXISTS!  Overwrite? n\n"
                "Enter name of output file: \aFile OLD.PRG already EXISTS!  Overwrite? Y\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OLD.PRG", "old");
    write_file("other.prg", "keep");
    const std::string module = c.input.starts_with("same") ? "same.prg" : "OLD.PRG";
    const PipedRun run =
        run_piped(program, {"schemakr", "CUSTOMER.DBF"}, c.input,
                  {.standard_output_file = module, .after_input = [](pid_t pid) { ::kill(pid, SIGTERM); }});
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
    EXPECT_EQ(c.shown, read_file(module));
    EXPECT_EQ("keep", read_file("other.prg"));
    EXPECT_EQ("SCHEMAKR stopped: " + module + " is unchanged\n", run.err);
    for (const auto& [name, bytes] : snapshot()) EXPECT_FALSE(name.starts_with(".schemakr-")) << name;
  }
}

TEST(FaultRun, StreamsAppendedToTheNamedFileLeaveItAsItWas) {
  // `>>OLD.PRG` or `2>>OLD.PRG`, and the run killed at the screen question:
  // the old module keeps its bytes and what the dialogue wrote there before
  // the module was begun, and gets nothing more, not even the line that
  // tells of the end.
  struct Case {
    std::string name;
    RunOptions options;
    std::string added;
  };
  const Case cases[] = {
      {.name = "standard output",
       .options = {.standard_output_file = "OLD.PRG", .append_to_files = true},
       .added = "Enter name of output file: \aFile OLD.PRG already EXISTS!  Overwrite? y\n"},
      {.name = "standard error", .options = {.standard_error_file = "OLD.PRG", .append_to_files = true}, .added = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OLD.PRG", "old");
    RunOptions options = c.options;
    options.after_input = [](pid_t pid) { ::kill(pid, SIGTERM); };
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF"}, "OLD.PRG\ny", options);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
    EXPECT_EQ("old" + c.added, read_file("OLD.PRG"));
    auto after = snapshot();
    EXPECT_EQ(1u, after.erase("OLD.PRG"));
    EXPECT_EQ(1u, after.erase("CUSTOMER.DBF"));
    EXPECT_EQ("", differences({}, after));
  }
}

TEST(FaultRun, TablesThatChangeBetweenTheListAndTheRead) {
  ScopedTempDir dir;
  write_file("GONE.DBF", customer_table());
  write_file("CUT.DBF", customer_table());
  write_file("NOWDIR.DBF", customer_table());
  write_file("KEPT.DBF", customer_table());
  ASSERT_EQ(0, ::mkfifo("PIPE.DBF", 0600));  // opens, but gives no bytes
  std::map<std::string, std::string> expected;
  const PipedRun run = run_piped(program, {"schemakr", "GONE.DBF", "CUT.DBF", "NOWDIR.DBF", "PIPE.DBF", "KEPT.DBF"},
                                 "OUT.PRG\nn", {.at_first_prompt = [&] {
                                   // The argument list is made; the tables are read after the dialogue.
                                   std::filesystem::remove("GONE.DBF");
                                   std::filesystem::resize_file("CUT.DBF", 40);
                                   std::filesystem::remove("NOWDIR.DBF");
                                   std::filesystem::create_directory("NOWDIR.DBF");
                                   expected = snapshot();
                                 }});
  EXPECT_EQ(0, exit_status(run));
  EXPECT_EQ(
      "Unable to open GONE.dbf\nUnable to read field description\nUnable to open NOWDIR.dbf\n"
      "Unable to read Dbase header record\n",
      run.err);
  const std::string module = read_file("OUT.PRG");
  EXPECT_NE(std::string::npos, module.find("FILE(\"KEPT.dbf\")"));
  EXPECT_EQ(8 + 13 + 9 + 6, std::count(module.begin(), module.end(), '\n'));
  std::map<std::string, std::string> after = snapshot();
  EXPECT_EQ(1u, after.erase("OUT.PRG"));
  EXPECT_EQ(expected, after);
}

TEST(FaultRun, OutputThatCannotBeHad) {
  struct Case {
    std::string name, input, out, err;
    RunOptions options = {};
    std::function<void()> while_asked = {};  // while the screen question waits
    std::string incomplete = {};             // a file written in place, left incomplete
  };
  const std::string overwrite = "\aFile OLD.PRG already EXISTS!  Overwrite? y\n";
  // A regular file under /dev is a file like any other: it is replaced.
  const std::string shm = make_temp_directory("/dev/shm/schemakr-test");
  write_file(shm + "/OLD.PRG", "keep");
  const std::string long_name(300, 'A');
  const Case cases[] = {
      {.name = "a file under /dev, a file-size limit",
       .input = shm + "/OLD.PRG\nyn",
       .out = name_prompt + "\aFile " + shm + "/OLD.PRG already EXISTS!  Overwrite? y\n" + echo_prompt + "n\n",
       .err = "Unable to write output file " + shm + "/OLD.PRG: File too large\n",
       .options = {.limits = {{RLIMIT_FSIZE, 1024}}}},
      // Written in place, the file is emptied first: a module cut short
      // leaves it incomplete, and the run says so.
      {.name = "in place, a file-size limit",
       .input = "ro/OLD.PRG\nyn",
       .out = name_prompt + "\aFile ro/OLD.PRG already EXISTS!  Overwrite? y\n" + echo_prompt + "n\n",
       .err = "Writing ro/OLD.PRG in place: its directory takes no new file (Permission denied)\n"
              "Unable to write output file ro/OLD.PRG: File too large\nro/OLD.PRG is incomplete\n",
       .options = {.limits = {{RLIMIT_FSIZE, 1024}}, .permissions_bind = true},
       .incomplete = "ro/OLD.PRG"},
      // Refused before the first question, with the system's reason.
      {.name = "a link to a directory",
       .input = "DIRLINK\n",
       .out = name_prompt + "\aERROR opening output file DIRLINK.\n",
       .err = "Unable to create output file DIRLINK: Is a directory\n"},
      {.name = "a name the system refuses",
       .input = long_name + "\n",
       .out = name_prompt + "\aERROR opening output file " + long_name + ".\n",
       .err = "Unable to create output file " + long_name + ": File name too long\n"},
      {.name = "no file can be made",
       .input = "OUT.PRG\n",
       .out = name_prompt + "\aERROR opening output file OUT.PRG.\n",
       .err = "Unable to create output file OUT.PRG: No space left on device\n",
       .options = failing_call({"open", ENOSPC, true}, 2)},
      {.name = "full disk",
       .input = "/dev/full\nyn",
       .out = name_prompt + "\aFile /dev/full already EXISTS!  Overwrite? y\n" + echo_prompt + "n\n",
       .err = "Unable to write output file /dev/full: No space left on device\n"},
      // The module's new file, whose close fails: nothing is put in place.
      {.name = "a close that fails",
       .input = "OUT.PRG\nn",
       .out = name_prompt + echo_prompt + "n\n",
       .err = "Unable to write output file OUT.PRG: Input/output error\n",
       .options = failing_close_of(".schemakr-")},
      // A limit on the size of a file is a failed write like any other; the
      // old module stays.
      {.name = "a file-size limit",
       .input = "OLD.PRG\nyn",
       .out = name_prompt + overwrite + echo_prompt + "n\n",
       .err = "Unable to write output file OLD.PRG: File too large\n",
       .options = {.limits = {{RLIMIT_FSIZE, 1024}}}},
      // The first failure's reason is told, not the close's after it.
      {.name = "a file-size limit, then a close that fails",
       .input = "OLD.PRG\nyn",
       .out = name_prompt + overwrite + echo_prompt + "n\n",
       .err = "Unable to write output file OLD.PRG: File too large\n",
       .options =
           [] {
             RunOptions options = failing_close_of(".schemakr-");
             options.limits = {{RLIMIT_FSIZE, 1024}};
             return options;
           }()},
      {.name = "the directory gone before the last step",
       .input = "sub/OUT.PRG\n",
       .out = name_prompt + echo_prompt + "n\n",
       .err = "Unable to replace output file sub/OUT.PRG: No such file or directory\n",
       .while_asked = [] { std::filesystem::remove_all("sub"); }},
      // The system's reason follows on standard error.
      {.name = "no such directory",
       .input = "no/such/OUT.PRG\n",
       .out = name_prompt + "\aERROR opening output file no/such/OUT.PRG.\n",
       .err = "Unable to create output file no/such/OUT.PRG: No such file or directory\n"},
      {.name = "under a file",
       .input = "CUSTOMER.DBF/OUT.PRG\n",
       .out = name_prompt + "\aERROR opening output file CUSTOMER.DBF/OUT.PRG.\n",
       .err = "Unable to create output file CUSTOMER.DBF/OUT.PRG: Not a directory\n"},
      {.name = "a directory that refuses",
       .input = "/sys/OUT.PRG\n",
       .out = name_prompt + "\aERROR opening output file /sys/OUT.PRG.\n",
       .err = "Unable to create output file /sys/OUT.PRG: Permission denied\n"},
      // Nobody would ever read the module.
      {.name = "a FIFO without a reader",
       .input = "PIPE.PRG\nyn",
       .out = name_prompt + "\aFile PIPE.PRG already EXISTS!  Overwrite? y\n\aERROR opening output file PIPE.PRG.\n",
       .err = "Unable to create output file PIPE.PRG: No such device or address\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OLD.PRG", "keep");
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory_symlink("sub", "DIRLINK");
    std::filesystem::create_directory("ro");
    write_file("ro/OLD.PRG", "keep");
    std::filesystem::permissions("ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_EQ(0, ::mkfifo("PIPE.PRG", 0600));
    auto before = snapshot();
    RunOptions options = c.options;
    if (c.while_asked)
      options.after_input = [&](pid_t) {
        c.while_asked();
        before = snapshot();
      };
    // Two blocks: a module of more than 1,024 bytes.
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF", "CUSTOMER.DBF"}, c.input, options);
    EXPECT_EQ(1, exit_status(run));
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    auto after = snapshot();
    if (!c.incomplete.empty()) {
      EXPECT_NE(before[c.incomplete], after[c.incomplete]);
      EXPECT_TRUE(after[c.incomplete].starts_with("* Source File")) << after[c.incomplete].substr(0, 40);
      before.erase(c.incomplete), after.erase(c.incomplete);
    }
    EXPECT_EQ("", differences(before, after));
    std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
  }
  EXPECT_EQ("keep", read_file(shm + "/OLD.PRG"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(shm), std::filesystem::directory_iterator()));
  std::filesystem::remove_all(shm);
}

TEST(FaultRun, StandardStreamsClosedOrGone) {
  ScopedTempDir dir;
  // About 120 KB of module per table: thirty take several of the 1 MiB
  // pieces in which the module is written, and the screen shows them all.
  std::vector<TestField> fields;
  for (int i = 0; i < 1000; ++i) fields.push_back({"FIELD" + std::to_string(i), 'C', 10, 0});
  write_file("BIG.DBF", dbf_table(fields));
  std::vector<std::string> arguments{"schemakr", "MISSING"};
  for (int i = 0; i < 30; ++i) arguments.push_back("BIG.DBF");
  const std::string input = "OUT.PRG\ny";
  const PipedRun ordinary = run_piped(program, arguments, input);
  const std::string missing = "Unable to open MISSING.dbf\n";
  ASSERT_EQ(0, exit_status(ordinary));
  ASSERT_EQ(missing, ordinary.err);
  ASSERT_TRUE(ordinary.out.ends_with("SCHEMAKR Done!"));
  const std::string module = read_file("OUT.PRG");
  ASSERT_GT(module.size(), 3u << 20);
  auto before = snapshot();
  before.erase("OUT.PRG");

  struct Case {
    std::string name;
    RunOptions options;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      // A closed descriptor is taken by the null device, never by the module
      // or a table, so no prompt and no message lands in the module.
      {.name = "standard output closed",
       .options = {.no_standard_output = true},
       .status = 0,
       .out = "",
       .err = missing},
      {.name = "standard error closed",
       .options = {.no_standard_error = true},
       .status = 0,
       .out = ordinary.out,
       .err = ""},
      // The screen is only a copy: the questions are still answered and the
      // module is written whole; the run then says it could not show it all.
      {.name = "reader of standard output gone after the first prompt",
       .options = {.output_closed_at_first_prompt = true},
       .status = 1,
       .out = name_prompt,
       .err = missing + "Unable to write to standard output: Broken pipe\n"},
      // Standard error fails too, and is ignored: there is nowhere to tell it.
      {.name = "both on a full device", .options = {.output_file = "/dev/full"}, .status = 1, .out = "", .err = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("OUT.PRG");
    const PipedRun run = run_piped(program, arguments, input, c.options);
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_TRUE(c.out == run.out) << run.out.substr(0, 200);
    EXPECT_EQ(c.err, run.err);
    auto after = snapshot();
    EXPECT_TRUE(module == after["OUT.PRG"]) << "the module differs from the ordinary run's";
    EXPECT_EQ(1u, after.erase("OUT.PRG"));
    EXPECT_EQ(before, after);
  }
}

TEST(FaultRun, InputThatEndsOrIsClosedAtEachQuestion) {
  struct Case {
    std::string name, input;
    bool no_input;
    int status;
    bool module;
  };
  const Case cases[] = {
      {.name = "closed from the start", .input = "", .no_input = true, .status = 1, .module = false},
      {.name = "ends at the name prompt", .input = "", .no_input = false, .status = 1, .module = false},
      // The bytes typed are the name.
      {.name = "ends inside the name", .input = "OUT.P", .no_input = false, .status = 0, .module = true},
      {.name = "ends at the overwrite question", .input = "OLD.PRG\n", .no_input = false, .status = 1, .module = false},
      {.name = "ends at the screen question", .input = "NEW.PRG\n", .no_input = false, .status = 0, .module = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OLD.PRG", "keep");
    const auto before = snapshot();
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER"}, c.input, {.no_standard_input = c.no_input});
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.status == 0, run.out.ends_with("SCHEMAKR Done!"));
    EXPECT_EQ("", run.err);
    auto after = snapshot();
    if (c.module) {
      EXPECT_EQ(1u, after.erase(c.input.starts_with("NEW") ? "NEW.PRG" : "OUT.P"));
    }
    EXPECT_EQ(before, after);
  }
}

TEST(FaultRun, ThousandsOfTablesUnderSixteenOpenFiles) {
  // Tables in upper case are found by reading their directory: every
  // directory read is closed again too.
  struct Case {
    std::string name;
    int tables, directories;
  };
  const Case cases[] = {
      {.name = "one directory", .tables = 2000, .directories = 1},
      {.name = "a directory for each table", .tables = 20, .directories = 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::vector<std::string> arguments{"schemakr"};
    for (int i = 0; i < c.tables; ++i) {
      const std::string folder = c.directories == 1 ? "" : "d" + std::to_string(i % c.directories) + "/";
      if (!folder.empty()) std::filesystem::create_directories(folder);
      const std::string name = folder + "T" + std::to_string(10000 + i) + ".DBF";
      write_file(name, dbf_table({{"F" + std::to_string(i % 100), 'C', 10, 0}}));
      arguments.push_back(name);
    }
    const auto before = snapshot();
    const PipedRun run = run_piped(program, arguments, "OUT.PRG\nn", {.limits = {{RLIMIT_NOFILE, 16}}});
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ("", run.err);
    const std::string module = read_file("OUT.PRG");
    EXPECT_EQ(8 + c.tables * (13 + 3) + 6, std::count(module.begin(), module.end(), '\n'));
    auto after = snapshot();
    EXPECT_EQ(1u, after.erase("OUT.PRG"));
    EXPECT_EQ(before, after);
  }
}

TEST(FaultRun, TheLeastDescriptorsARunNeeds) {
  // Six: the three standard ones, the output's directory, the module and one
  // table (or the directory read to find it). With five, a table finds no
  // free handle and is told so, as one that cannot be opened; a module that
  // replaces a file cannot then take its access, and the old file stays.
  struct Case {
    std::string name, input;
    unsigned long limit;
    int status;
    std::string err, module;
  };
  const std::string unable = "Unable to open CUSTOMER.dbf\nUnable to open ORDERS.dbf\n";
  const Case cases[] = {
      {.name = "six, a new name", .input = "NEW.PRG\nn", .limit = 6, .status = 0, .err = "", .module = "NEW.PRG"},
      {.name = "six, an old module", .input = "OLD.PRG\nyn", .limit = 6, .status = 0, .err = "", .module = "OLD.PRG"},
      {.name = "five, a new name", .input = "NEW.PRG\nn", .limit = 5, .status = 0, .err = unable, .module = "NEW.PRG"},
      {.name = "five, an old module",
       .input = "OLD.PRG\nyn",
       .limit = 5,
       .status = 1,
       .err = unable + "Unable to replace output file OLD.PRG: Too many open files\n",
       .module = "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("ORDERS.DBF", customer_table());
    write_file("OLD.PRG", "keep");
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER", "ORDERS"}, c.input,
                                   {.limits = {{RLIMIT_NOFILE, c.limit}}, .only_standard_descriptors = true});
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    const std::string name = c.input.substr(0, 7);
    EXPECT_EQ(c.module == "keep"
                  ? "keep"
                  : module_of(name, c.err.empty() ? std::vector<std::string>{"CUSTOMER.dbf", "ORDERS.dbf"}
                                                  : std::vector<std::string>{}),
              read_file(name));
    EXPECT_EQ(std::vector<std::string>{}, new_files_here());
  }
}

TEST(FaultRun, EveryCallOfTheSystemFailsInTurn) {
  // Each way through a run is run once clean, counting its calls of each
  // kind; then once for every one of those calls, with that call failing,
  // or followed by a signal. Whatever fails, the run ends by exit (or by
  // that signal), the named file is as it was or a whole module, and
  // nothing else is left; a run that says nothing of a failure made the
  // clean run's module.
  std::vector<TestField> wide;  // about 120 KB of module per table
  for (int i = 0; i < 1000; ++i) wide.push_back({"FIELD" + std::to_string(i), 'C', 10, 0});
  const std::string wide_table = dbf_table(wide);
  struct Way {
    std::string name;
    std::function<void()> make;
    std::vector<std::string> arguments;
    std::string input, module;
  };
  const Way ways[] = {
      // Over 1 MiB of module: the buffer grows, and the module takes more
      // than one write.
      {.name = "the program's own wildcard over an old module, no screen copy",
       .make =
           [&] {
             for (int i = 0; i < 9; ++i) write_file("T" + std::to_string(i) + ".DBF", wide_table);
             write_file("OLD.PRG", "the old module\r\n");
           },
       .arguments = {"schemakr", "*.DBF"},
       .input = "OLD.PRG\nyn",
       .module = "OLD.PRG"},
      // Names in another case than the files': their directory is read.
      {.name = "names typed, the screen copy on",
       .make =
           [&] {
             write_file("CUSTOMER.DBF", customer_table());
             write_file("orders.dbf", dbf_table({{"ORDERNO", 'N', 8, 0}}));
             write_file("Items.Dbf", wide_table);
             write_file("OUT.PRG", "the old module\r\n");
           },
       .arguments = {"schemakr", "customer", "ORDERS", "items.dbf"},
       .input = "OUT.PRG\nYy",
       .module = "OUT.PRG"},
      {.name = "a new output name in another directory",
       .make =
           [&] {
             std::filesystem::create_directory("sub");
             write_file("CUSTOMER.DBF", customer_table());
           },
       .arguments = {"schemakr", "CUSTOMER.DBF", "sub/../CUSTOMER"},
       .input = "sub/NEW.PRG\nn",
       .module = "sub/NEW.PRG"},
  };
  const CallFailure failures[] = {
      {.kind = "open", .error = EIO},
      {.kind = "open", .error = EACCES},
      {.kind = "read", .error = EIO},
      {.kind = "read", .error = EINTR},
      {.kind = "write", .error = ENOSPC},
      {.kind = "write", .error = EINTR},
      {.kind = "close", .error = EIO},
      {.kind = "fstat", .error = EIO},
      {.kind = "opendir", .error = EIO},
      {.kind = "readdir", .error = EIO},
      {.kind = "rename", .error = EIO},
      {.kind = "fsync", .error = EIO},
      {.kind = "unlink", .error = EIO},
      {.kind = "ftruncate", .error = EIO},
      // A disk that has gone: the failed call and every later one.
      {.kind = "write", .error = EIO, .from_then_on = true},
      {.kind = "read", .error = EIO, .from_then_on = true},
      {.kind = "close", .error = EIO, .from_then_on = true},
      // The user's interrupt, or the system's, between any two calls.
      {.kind = "open", .signal = SIGTERM},
      {.kind = "read", .signal = SIGINT},
      {.kind = "write", .signal = SIGTERM},
      {.kind = "close", .signal = SIGHUP},
      {.kind = "fstat", .signal = SIGTERM},
      {.kind = "opendir", .signal = SIGTERM},
      {.kind = "readdir", .signal = SIGINT},
      {.kind = "rename", .signal = SIGTERM},
      {.kind = "unlink", .signal = SIGTERM},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ScopedTempDir dir;
    const auto remake = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
      way.make();
    };
    remake();
    auto before = snapshot();
    const std::string old_module = before.contains(way.module) ? before[way.module] : "<none>";
    before.erase(way.module);
    PipedRun clean;
    const std::map<std::string, long> calls = calls_of_run(way.arguments, way.input, clean);
    ASSERT_EQ(0, exit_status(clean)) << clean.err;
    ASSERT_EQ("", clean.err);
    ASSERT_TRUE(clean.out.ends_with("SCHEMAKR Done!"));
    const std::string module = read_file(way.module);
    ASSERT_TRUE(module.starts_with("* Source File ")) << module.substr(0, 100);
    for (const CallFailure& failure : failures) {
      const auto counted = calls.find(failure.kind);
      ASSERT_NE(calls.end(), counted) << failure.kind;
      int failed_runs = 0;
      for (long at = 1; at <= counted->second && failed_runs < 3; ++at) {
        remake();
        const PipedRun run = run_piped(program, way.arguments, way.input, failing_call(failure, at));
        auto after = snapshot();
        const std::string now = after.contains(way.module) ? after[way.module] : "<none>";
        after.erase(way.module);
        const int status = exit_status(run);
        std::string problems;
        const bool signalled = WIFSIGNALED(run.status) && WTERMSIG(run.status) == failure.signal;
        if (!WIFEXITED(run.status) && !signalled)
          problems += " ended by signal " + std::to_string(WTERMSIG(run.status)) + ";";
        else if (!signalled && status != 0 && status != 1 && status != 255)
          problems += " status " + std::to_string(status) + ";";
        if (now != old_module && !whole_module_of(now, module)) problems += " named file neither old nor whole;";
        if (status == 0 && now == old_module) problems += " status 0 with the old file;";
        if (status == 0 && run.err.empty() && now != module) problems += " status 0, no message, another module;";
        // A signal that comes once the module stands under its name leaves
        // it there; "SCHEMAKR Done!" has then been told truly.
        if (signalled ? run.out.ends_with("SCHEMAKR Done!") && now != module
                      : (status == 0) != run.out.ends_with("SCHEMAKR Done!"))
          problems += " done and status disagree;";
        if (signalled && now == module && run.err.find(" is unchanged") != std::string::npos)
          problems += " told unchanged of a replaced file;";
        if (const std::string left = differences(before, after); !left.empty()) problems += left + ";";
        EXPECT_EQ("", problems) << failure.kind << " call " << at << " of " << counted->second
                                << (failure.signal != 0 ? " followed by " + std::string(strsignal(failure.signal))
                                                        : " failing with " + std::string(std::strerror(failure.error)))
                                << (failure.from_then_on ? " from then on" : "") << ": "
                                << (WIFEXITED(run.status) ? "status " : "signal ")
                                << (WIFEXITED(run.status) ? status : WTERMSIG(run.status))
                                << ", standard error: " << run.err;
        if (!problems.empty()) ++failed_runs;
      }
    }
  }
}

TEST(FaultRun, FifoWithAReaderGetsTheWholeModule) {
  // The reader opens the FIFO once and reads it to its end, as `cat` does;
  // a module larger than the pipe holds waits for it and arrives whole.
  struct Case {
    std::string name;
    std::size_t tables;
    int reader_delay_ms = 0;
  };
  const Case cases[] = {
      {.name = "a small module", .tables = 1},
      {.name = "a module larger than the pipe holds", .tables = 200},
      {.name = "a module larger than the pipe holds, a slow reader", .tables = 200, .reader_delay_ms = 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    ASSERT_EQ(0, ::mkfifo("PIPE.PRG", 0600));
    const auto before = snapshot();
    // Opened here, so that the program finds a reader; the reader sees the
    // end only once a writer has come and gone.
    const int fifo = ::open("PIPE.PRG", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    std::string received;
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.reader_delay_ms));
      char buffer[65536];
      for (pollfd ready{fifo, POLLIN, 0}; ::poll(&ready, 1, 10000) > 0;) {
        const ssize_t got = ::read(fifo, buffer, sizeof buffer);
        if (got == 0) break;
        if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
      }
    });
    std::vector<std::string> arguments{"schemakr"};
    arguments.insert(arguments.end(), c.tables, "CUSTOMER.DBF");
    const PipedRun run = run_piped(program, arguments, "PIPE.PRG\nyn");
    reader.join();
    ::close(fifo);
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ("", run.err);
    EXPECT_TRUE(run.out.ends_with("SCHEMAKR Done!"));
    EXPECT_TRUE(module_of("PIPE.PRG", std::vector<std::string>(c.tables, "CUSTOMER.dbf")) == received)
        << received.size() << " bytes";
    EXPECT_EQ("", differences(before, snapshot()));
  }
}

TEST(FaultRun, TwoRunsOnOneName) {
  // The first run has begun its module and waits at the screen question
  // while a second one writes a longer module under the same name; then
  // the first one ends. The name holds one run's module whole: the last.
  struct Case {
    std::string name;
    bool old_module;
  };
  const Case cases[] = {{.name = "a new name", .old_module = false}, {.name = "an old module", .old_module = true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    if (c.old_module) write_file("SAME.PRG", "old");
    PipedRun second;
    const PipedRun first = run_piped(
        program, {"schemakr", "CUSTOMER.DBF"}, c.old_module ? "SAME.PRG\ny" : "SAME.PRG\n", {.after_input = [&](pid_t) {
          // Asked to overwrite or not, the second run writes the same module.
          second = run_piped(program, {"schemakr", "CUSTOMER.DBF", "CUSTOMER.DBF", "CUSTOMER.DBF"}, "SAME.PRG\nyn");
          EXPECT_EQ(module_of("SAME.PRG", {"CUSTOMER.dbf", "CUSTOMER.dbf", "CUSTOMER.dbf"}), read_file("SAME.PRG"));
        }});
    const PipedRun& later = second;
    for (const PipedRun* run : {&first, &later}) {
      EXPECT_EQ(0, exit_status(*run));
      EXPECT_TRUE(run->out.ends_with("SCHEMAKR Done!"));
    }
    EXPECT_EQ(module_of("SAME.PRG", {"CUSTOMER.dbf"}), read_file("SAME.PRG"));
    auto after = snapshot();
    EXPECT_EQ(1u, after.erase("SAME.PRG"));
    EXPECT_EQ(1u, after.erase("CUSTOMER.DBF"));
    EXPECT_EQ("", differences({}, after));
  }
}

TEST(FaultRun, DirectoryThatFailsWhileItIsRead) {
  // The pattern's directory gives an error at one of its reads: the names
  // read before it are kept, the directory is told once, and the run ends
  // with status 1 and the module of those tables.
  ScopedTempDir dir;
  for (const char* table : {"A", "B", "C", "D", "E", "F"}) write_file(std::string(table) + ".DBF", customer_table());
  // The order in which the directory gives its names.
  std::vector<std::string> listed;
  DIR* folder = ::opendir(".");
  ASSERT_NE(nullptr, folder);
  while (const dirent* entry = ::readdir(folder)) listed.push_back(entry->d_name);
  ::closedir(folder);
  ASSERT_EQ(8u, listed.size());
  const std::size_t failing_reads[] = {1, 4, listed.size() + 1};  // the last would have told the end
  for (const std::size_t at : failing_reads) {
    SCOPED_TRACE(at);
    std::filesystem::remove("OUT.PRG");
    std::vector<std::string> kept;
    for (std::size_t i = 0; i + 1 < at; ++i)
      if (listed[i].ends_with(".DBF")) kept.push_back(listed[i].substr(0, 1) + ".dbf");
    std::sort(kept.begin(), kept.end());
    const PipedRun run =
        run_piped(program, {"schemakr", "*.DBF"}, "OUT.PRG\nn", failing_call({"readdir", EIO}, static_cast<long>(at)));
    EXPECT_EQ(1, exit_status(run));
    EXPECT_EQ(
        "Unable to read directory .: Input/output error\n" + std::string(kept.empty() ? "Unable to open *.dbf\n" : ""),
        run.err);
    EXPECT_EQ(std::string::npos, run.out.find("SCHEMAKR Done!"));
    EXPECT_EQ(module_of("OUT.PRG", kept), read_file("OUT.PRG"));
  }
  // Names typed in another case than the files' are looked up in their
  // directory: one that fails there is told the same way, whatever comes of
  // the tables it no longer finds, and the run is no success.
  for (const std::size_t at : failing_reads) {
    SCOPED_TRACE("a lookup failing at read " + std::to_string(at));
    std::filesystem::remove("OUT.PRG");
    const PipedRun run = run_piped(program, {"schemakr", "a", "c", "f"}, "OUT.PRG\nn",
                                   failing_call({"readdir", EIO}, static_cast<long>(at)));
    EXPECT_EQ(1, exit_status(run));
    const std::string told = "Unable to read directory .: Input/output error\n";
    const std::size_t first = run.err.find(told);
    EXPECT_TRUE(first != std::string::npos && run.err.find(told, first + 1) == std::string::npos) << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("SCHEMAKR Done!"));
    EXPECT_TRUE(whole_module_of(read_file("OUT.PRG"), module_of("OUT.PRG", {"a.dbf", "c.dbf", "f.dbf"})));
  }
}

TEST(FaultRun, NewFileThatCannotBeRemovedIsTold) {
  // The module cannot be put in place, and its new file cannot be removed
  // either: the old module stays, and the file left beside it is named, so
  // that the user can remove it.
  ScopedTempDir dir;
  write_file("CUSTOMER.DBF", customer_table());
  write_file("OUT.PRG", "old");
  RunOptions options = failing_call({"rename", EIO}, 1);
  options.environment.push_back({"SCHEMAKR_TEST_FAIL_ALSO", "unlink"});
  const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF"}, "OUT.PRG\nyn", options);
  EXPECT_EQ(1, exit_status(run));
  EXPECT_EQ(std::string::npos, run.out.find("SCHEMAKR Done!"));
  EXPECT_EQ("old", read_file("OUT.PRG"));
  const std::string replace = "Unable to replace output file OUT.PRG: Input/output error\n";
  EXPECT_TRUE(run.err.starts_with(replace)) << run.err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (const std::string name = entry.path().filename(); name.starts_with(".schemakr-")) left.push_back(name);
  ASSERT_EQ(1u, left.size());
  EXPECT_NE(std::string::npos, run.err.find(left.front(), replace.size())) << run.err;
}

TEST(FaultRun, ModuleBufferThatCannotGrow) {
  // A module of megabytes, with the heap refusing blocks from a size on. The
  // write buffer that cannot grow to its larger size serves on as it is: the
  // module is the same, written in more and smaller pieces. One that cannot
  // be had at all ends the run before anything is written, the old module
  // kept.
  ScopedTempDir dir;
  std::vector<TestField> wide;  // about 120 KB of module per table
  for (int i = 0; i < 1000; ++i) wide.push_back({"FIELD" + std::to_string(i), 'C', 10, 0});
  const std::string wide_table = dbf_table(wide);
  for (int i = 0; i < 20; ++i) write_file("T" + std::to_string(i) + ".DBF", wide_table);
  // The run with blocks from `from` bytes refused, and its calls of write.
  const auto run_refusing = [&](const std::string& from, long& writes) {
    write_file("V.PRG", "old");
    PipedRun run;
    writes = calls_of_run({"schemakr", "*.DBF"}, "V.PRG\nyn", run, REFUSED_MEMORY_PATH,
                          {{"SCHEMAKR_TEST_REFUSE_FROM", from}})["write"];
    return run;
  };
  long plain_writes, small_writes, no_writes;
  const PipedRun plain = run_refusing("", plain_writes);
  ASSERT_EQ(0, exit_status(plain)) << plain.err;
  const std::string module = read_file("V.PRG");
  ASSERT_GT(module.size(), 2u << 20);

  const PipedRun small = run_refusing(std::to_string(1 << 20), small_writes);
  EXPECT_EQ(0, exit_status(small)) << small.err;
  EXPECT_EQ("", small.err);
  EXPECT_TRUE(small.out.ends_with("SCHEMAKR Done!"));
  EXPECT_EQ(module, read_file("V.PRG"));
  EXPECT_GE(small_writes, 4 * plain_writes) << plain_writes;

  const PipedRun none = run_refusing(std::to_string(4 << 10), no_writes);
  EXPECT_EQ(255, exit_status(none));
  EXPECT_EQ("Not enough memory: V.PRG is unchanged\n", none.err);
  EXPECT_EQ("old", read_file("V.PRG"));
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".schemakr-")) << entry.path();
}

namespace {

// An access list of the system's own form: the owner, one more user and the
// owning group, a mask, others.
std::string access_list_with_user(unsigned user, unsigned permissions) {
  std::string bytes;
  const auto put = [&](unsigned value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  put(2, 4);  // the version
  const struct {
    unsigned tag, permissions, id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, permissions, user}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  for (const auto& entry : entries) put(entry.tag, 2), put(entry.permissions, 2), put(entry.id, 4);
  return bytes;
}

std::string attribute(const std::string& path, const char* name) {
  char value[512];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

}  // namespace

TEST(FaultRun, ReplacedModuleKeepsTheOldOnesAccess) {
  // The new file is its owner's alone while it is written; once whole it
  // takes the old file's owner, group, mode (set-group bit and all), access
  // list and other attributes, as `cp -p` keeps them. One that cannot take
  // them does not replace the old file: the module is written into it.
  struct Case {
    std::string name;
    int mode;
    bool access_list = false;  // the old file has one, and an attribute of its own
    unsigned owner = 0;        // the old file's owner and group
    RunOptions options = {};
    std::string err = "";
    bool same_inode = false;  // the module ends in the old file itself
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {.name = "a plain 0644 file", .mode = 0644},
      {.name = "an access list and an attribute", .mode = 0640, .access_list = true},
      {.name = "a set-group program of another owner", .mode = 02755, .access_list = false, .owner = root ? 1234u : 0u},
      {.name = "a mode the new file is refused",
       .mode = 0600,
       .access_list = false,
       .owner = 0,
       .options = failing_call({"fchmod", EIO}, 1),
       .err = "Writing OUT.PRG in place: the new file could not take its access (Input/output error)\n",
       .same_inode = true},
      // A file system that takes the mode but keeps its own: told by the
      // comparison after the calls.
      {.name = "a mode the new file takes but does not keep",
       .mode = 0640,
       .access_list = false,
       .owner = 0,
       .options = failing_call({"fchmod", 0}, 1),
       .err = "Writing OUT.PRG in place: the new file could not take its access (Operation not permitted)\n",
       .same_inode = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OUT.PRG", "old");
    if (c.owner != 0) {
      ASSERT_EQ(0, ::chown("OUT.PRG", c.owner, c.owner));
    }
    ASSERT_EQ(0, ::chmod("OUT.PRG", static_cast<mode_t>(c.mode)));
    if (c.access_list) {
      const std::string list = access_list_with_user(1, 6);
      if (::setxattr("OUT.PRG", "system.posix_acl_access", list.data(), list.size(), 0) != 0 ||
          ::setxattr("OUT.PRG", "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no access list: " << std::strerror(errno);
    }
    struct stat old;
    ASSERT_EQ(0, ::stat("OUT.PRG", &old));
    const std::string old_list = attribute("OUT.PRG", "system.posix_acl_access");
    RunOptions options = c.options;
    options.umask = 0;
    std::string while_written;
    options.after_input = [&](pid_t) {
      for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().starts_with(".schemakr-")) {
          struct stat status;
          if (::stat(entry.path().c_str(), &status) == 0)
            while_written += std::to_string(status.st_mode & 07777) + " " + std::to_string(status.st_uid);
        }
    };
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER"}, "OUT.PRG\ny", options);
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(module_of("OUT.PRG", {"CUSTOMER.dbf"}), read_file("OUT.PRG"));
    // Owner-only and this user's while it exists.
    EXPECT_EQ(std::to_string(0600) + " " + std::to_string(::geteuid()), while_written);
    struct stat now;
    ASSERT_EQ(0, ::stat("OUT.PRG", &now));
    EXPECT_EQ(c.same_inode, now.st_ino == old.st_ino);
    EXPECT_EQ(old.st_mode, now.st_mode);
    EXPECT_EQ(old.st_uid, now.st_uid);
    EXPECT_EQ(old.st_gid, now.st_gid);
    EXPECT_EQ(old_list, attribute("OUT.PRG", "system.posix_acl_access"));
    if (c.access_list) {
      EXPECT_EQ("kept", attribute("OUT.PRG", "user.note"));
    }
    auto after = snapshot();
    EXPECT_EQ(1u, after.erase("OUT.PRG"));
    EXPECT_EQ(1u, after.erase("CUSTOMER.DBF"));
    EXPECT_EQ("", differences({}, after));
  }
}

namespace {

// Makes each of `levels` inside the one before and goes down into the last.
void go_down(const std::vector<std::string>& levels) {
  for (const std::string& level : levels) {
    ASSERT_EQ(0, ::mkdir(level.c_str(), 0755)) << std::strerror(errno);
    ASSERT_EQ(0, ::chdir(level.c_str()));
  }
}

// From the last of `levels`, removes what it holds and each level in turn
// on the way up, by names that never pass the path limit.
void remove_going_up(const std::vector<std::string>& levels) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path().filename());
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    ASSERT_EQ(0, ::chdir(".."));
    ASSERT_EQ(0, ::rmdir(level->c_str())) << std::strerror(errno);
  }
}

}  // namespace

TEST(FaultRun, DirectoriesDeepOrLong) {
  // The module's directory is held open and its new file reached from it:
  // a current directory deeper than the path limit, and a name whose
  // directory leaves too little of the limit for the new file's path, are
  // replaced as any other, and a module cut short leaves the old one.
  ScopedTempDir dir;
  write_file("CUSTOMER.DBF", customer_table());
  const std::string level(250, 'D');
  const std::vector<std::string> deep(17, level);  // over 4,096 bytes
  std::vector<std::string> tall(16, level);
  tall.push_back(std::string(69, 'E'));  // 4,085 bytes, and "/OLD.PRG"
  std::string tall_path;
  for (const std::string& part : tall) tall_path += (tall_path.empty() ? "" : "/") + part;
  ASSERT_LT(tall_path.size() + 8, std::size_t{PATH_MAX});
  struct Case {
    std::string name;
    const std::vector<std::string>* levels;
    bool run_inside;  // from the deepest level, or from the top by the whole path
    RunOptions options = {};
    int status;
    std::string err;
  };
  const Case cases[] = {
      {.name = "deeper than the path limit", .levels = &deep, .run_inside = true, .status = 0, .err = ""},
      {.name = "deeper than the path limit, a file-size limit",
       .levels = &deep,
       .run_inside = true,
       .options = {.limits = {{RLIMIT_FSIZE, 1024}}},
       .status = 1,
       .err = "Unable to write output file OLD.PRG: File too large\n"},
      {.name = "a directory path that leaves no room", .levels = &tall, .run_inside = false, .status = 0, .err = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = std::filesystem::current_path();
    go_down(*c.levels);
    write_file("OLD.PRG", "keep");
    write_file("CUSTOMER.DBF", customer_table());
    const std::string name = c.run_inside ? "OLD.PRG" : tall_path + "/OLD.PRG";
    if (!c.run_inside) {
      ASSERT_EQ(0, ::chdir(top.c_str()));
    }
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER", "CUSTOMER"}, name + "\nyn", c.options);
    if (!c.run_inside) {
      ASSERT_EQ(0, ::chdir(tall_path.c_str()));
    }
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.status == 0 ? module_of(name.substr(name.rfind('/') + 1), {"CUSTOMER.dbf", "CUSTOMER.dbf"}) : "keep",
              read_file("OLD.PRG"));
    EXPECT_EQ(std::vector<std::string>{}, new_files_here());
    remove_going_up(*c.levels);
    ASSERT_EQ(top, std::filesystem::current_path().string());
  }
}

TEST(FaultRun, DirectoryRenamedDuringTheRun) {
  // The module goes to the file the user named wherever its directory went;
  // a run that fails there removes its new file there.
  struct Case {
    std::string name, input;
    RunOptions options = {};
    int status;
    std::string err, module;  // the module's bytes in the moved directory, "" for the module
  };
  const Case cases[] = {
      {.name = "a new name", .input = "sub/OUT.PRG\n", .status = 0, .err = "", .module = ""},
      {.name = "an old module", .input = "sub/OLD.PRG\ny", .status = 0, .err = "", .module = ""},
      {.name = "an old module, a file-size limit",
       .input = "sub/OLD.PRG\ny",
       .options = {.limits = {{RLIMIT_FSIZE, 1024}}},
       .status = 1,
       .err = "Unable to write output file sub/OLD.PRG: File too large\n",
       .module = "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    std::filesystem::create_directory("sub");
    write_file("sub/OLD.PRG", "keep");
    RunOptions options = c.options;
    // Renamed while the screen question waits; the input ends there.
    options.after_input = [](pid_t) { std::filesystem::rename("sub", "moved"); };
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER", "CUSTOMER"}, c.input, options);
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    const std::string name = c.input.substr(4, 7);
    EXPECT_EQ(c.module.empty() ? module_of(name, {"CUSTOMER.dbf", "CUSTOMER.dbf"}) : c.module,
              read_file("moved/" + name));
    auto after = snapshot();
    after.erase("moved/" + name);
    after.erase("moved/OLD.PRG");
    EXPECT_EQ((std::map<std::string, std::string>{{"CUSTOMER.DBF", customer_table()}, {"moved", "<directory>"}}),
              after);
  }
}

TEST(FaultRun, NamesThatARenameCannotReplace) {
  // Told before the first table is read: another user's file in a sticky
  // directory, and a file that is a mount point of its own, are written in
  // place, with the notice; the file keeps its owner and its place.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make another user's file and to bind-mount one";
  struct Case {
    std::string name, module, err;
    int user;
    bool mount;
  };
  const Case cases[] = {
      {.name = "another user's file in a sticky directory",
       .module = "sticky/OTHER.PRG",
       .err = "Writing sticky/OTHER.PRG in place: it is another user's file in a sticky directory\n",
       .user = 4321,
       .mount = false},
      {.name = "a file that is a mount point",
       .module = "MOUNTED.PRG",
       .err = "Writing MOUNTED.PRG in place: it is a mount point of its own\n",
       .user = -1,
       .mount = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::filesystem::permissions(".", static_cast<std::filesystem::perms>(0755));
    write_file("CUSTOMER.DBF", customer_table());
    std::filesystem::create_directory("sticky");
    std::filesystem::permissions("sticky", static_cast<std::filesystem::perms>(01777));
    write_file(c.module, "old");
    ASSERT_EQ(0, ::chown(c.module.c_str(), 1234, 1234));
    ASSERT_EQ(0, ::chmod(c.module.c_str(), 0666));
    struct Unmount {
      std::string path;
      ~Unmount() {
        if (!path.empty()) ::umount2(path.c_str(), MNT_DETACH);
      }
    } unmount;
    if (c.mount) {
      write_file("SOURCE.PRG", "old");
      if (::mount("SOURCE.PRG", c.module.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
      unmount.path = std::filesystem::current_path() / c.module;
    }
    struct stat old;
    ASSERT_EQ(0, ::stat(c.module.c_str(), &old));
    // Another user runs a copy of the program in this folder, since the build
    // folder may lie where only this user can reach it.
    std::string runs = program;
    if (c.user >= 0) {
      std::filesystem::copy_file(program, "schemakr");
      runs = std::filesystem::current_path() / "schemakr";
    }
    const PipedRun run = run_piped(runs, {"schemakr", "CUSTOMER"}, c.module + "\nyn", {.user = c.user});
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(module_of(c.module.substr(c.module.rfind('/') + 1), {"CUSTOMER.dbf"}), read_file(c.module));
    struct stat now;
    ASSERT_EQ(0, ::stat(c.module.c_str(), &now));
    EXPECT_EQ(old.st_ino, now.st_ino);
    EXPECT_EQ(old.st_uid, now.st_uid);
    EXPECT_EQ(std::vector<std::string>{}, new_files_here());
  }
}

TEST(FaultRun, DescriptorLinksAreWrittenInPlace) {
  // A link of procfs names an open descriptor of the run: the file it leads
  // to is written in place, never replaced, so a hard link to it sees the
  // module too. Standard output is then the module, and gets nothing more.
  for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OUT.PRG", "old");
    std::filesystem::create_hard_link("OUT.PRG", "TWIN.PRG");
    struct stat old;
    ASSERT_EQ(0, ::stat("OUT.PRG", &old));
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER"}, name + "\nyn",
                                   {.standard_output_file = "OUT.PRG", .append_to_files = true});
    EXPECT_EQ(1, exit_status(run));
    EXPECT_EQ("Unable to write to standard output: it is the output file\n", run.err);
    const std::string module = read_file("OUT.PRG");
    EXPECT_EQ(module_of(name.substr(name.rfind('/') + 1), {"CUSTOMER.dbf"}), module);
    EXPECT_EQ(module, read_file("TWIN.PRG"));
    struct stat now;
    ASSERT_EQ(0, ::stat("OUT.PRG", &now));
    EXPECT_EQ(old.st_ino, now.st_ino);
    EXPECT_EQ(std::vector<std::string>{}, new_files_here());
  }
}
