// The built program when the world fails around it: tables that change under
// it, outputs that cannot be had, closed or vanishing standard streams, few
// open files. After every run the tables are exactly as before and nothing
// but the module was made.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Every entry of the current directory: a file by its bytes, anything else
// by its kind.
std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    const auto status = entry.symlink_status();
    entries[name] = std::filesystem::is_regular_file(status) ? read_file(name)
                    : std::filesystem::is_directory(status) ? "<directory>"
                                                             : "<other>";
  }
  return entries;
}

// The program with the close of the file `name` failing with EIO after the
// file is closed, as a write error that shows only then.
RunOptions failing_close_of(const std::string& name) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // The preloaded library comes before the sanitizer's runtime, which is
  // then told not to mind.
  return {.environment = {{"LD_PRELOAD", FAILING_CLOSE_PATH},
                          {"SCHEMAKR_TEST_FAILING_CLOSE", name},
                          {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"}}};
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

}  // namespace

TEST(FaultRun, TheRunNeverMistakesItsOwnFiles) {
  const std::string table = customer_table();
  struct Case {
    std::string name;
    std::function<void()> make;  // the entries of the folder
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> module_names;  // every name of the module, the one typed first
    std::vector<std::string> blocks;
    std::string err;
    int status = 0;
    std::string standard_output_file = {};
    std::function<void()> at_first_prompt = {};
    std::function<void()> at_screen_question = {};  // the input ends there
  };
  const Case cases[] = {
      // On Linux the module is another file than the table it is named like;
      // the lookup passes over it to the table.
      {"the module named as a table in another case", [&] { write_file("CUSTOMER.DBF", table); },
       {"schemakr", "CUSTOMER.DBF"}, "CUSTOMER.dbf\nn", {"CUSTOMER.dbf"}, {"CUSTOMER.dbf"}, ""},
      // The module is written beside the named file and replaces it only when
      // whole: until then a table of that name, or a link to it, is the table
      // it was and keeps its block.
      {"a table the user chose to overwrite with the module",
       [&] { write_file("CUSTOMER.DBF", table), write_file("ORDERS.DBF", table); },
       {"schemakr", "CUSTOMER", "ORDERS"}, "CUSTOMER.DBF\nyn", {"CUSTOMER.DBF"}, {"CUSTOMER.dbf", "ORDERS.dbf"}, ""},
      {"a pattern that finds the module", [&] { write_file("CUSTOMER.DBF", table), write_file("ORDERS.DBF", table); },
       {"schemakr", "*.DBF"}, "ORDERS.DBF\nYn", {"ORDERS.DBF"}, {"CUSTOMER.dbf", "ORDERS.dbf"}, ""},
      {"the module reached by another name",
       [&] { write_file("OUT.PRG", table), std::filesystem::create_hard_link("OUT.PRG", "TWIN.DBF"); },
       {"schemakr", "TWIN"}, "OUT.PRG\nyn", {"OUT.PRG"}, {"TWIN.dbf"}, ""},
      {"a symbolic link to the output name",
       [&] { write_file("OUT.PRG", table), std::filesystem::create_symlink("OUT.PRG", "LINK.DBF"); },
       {"schemakr", "LINK"}, "OUT.PRG\nyn", {"OUT.PRG"}, {"LINK.dbf"}, ""},
      // A link made during the run can lead to the new file: a link is known
      // for what it is.
      {"a symbolic link to the new file, made during the run", [&] { write_file("CUSTOMER.DBF", table); },
       {"schemakr", "LINK", "CUSTOMER"}, "OUT.PRG\n", {"OUT.PRG"}, {"CUSTOMER.dbf"},
       "LINK.dbf is the output file, skipped\n", 0, "", {}, [] {
         for (const auto& entry : std::filesystem::directory_iterator("."))
           if (entry.path().filename().string().starts_with(".schemakr-"))
             std::filesystem::create_symlink(entry.path().filename(), "LINK.DBF");
       }},
      // Written in place, the module is the named file: a link to it, hard or
      // symbolic, leads to the module.
      {"links to a module written in place",
       [&] {
         write_file("OUT.PRG", table), write_file("ORDERS.DBF", table);
         std::filesystem::create_hard_link("OUT.PRG", "TWIN.DBF");
         std::filesystem::create_symlink("OUT.PRG", "LINK.DBF");
         std::filesystem::permissions(".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       {"schemakr", "TWIN", "LINK", "ORDERS"}, "OUT.PRG\nyn", {"OUT.PRG", "TWIN.DBF"}, {"ORDERS.dbf"},
       "Writing OUT.PRG in place: its directory takes no new file (Permission denied)\n"
       "TWIN.dbf is the output file, skipped\nLINK.dbf is the output file, skipped\n"},
      // Standard output leads to the module: nothing more goes there once the
      // module is made, and the module is whole.
      {"standard output that is the module", [&] { write_file("CUSTOMER.DBF", table); },
       {"schemakr", "CUSTOMER.DBF"}, "same.prg\nyn", {"same.prg"}, {"CUSTOMER.dbf"},
       "Unable to write to standard output: it is the output file\n", 1, "same.prg"},
      {"standard output that is the module, shown on the screen", [&] { write_file("CUSTOMER.DBF", table); },
       {"schemakr", "CUSTOMER.DBF"}, "same.prg\nyy", {"same.prg"}, {"CUSTOMER.dbf"},
       "Unable to write to standard output: it is the output file\n", 1, "same.prg"},
      // Standard output and the module both the null device: no file on a
      // disk, so the screen is no module and the run is a success.
      {"standard output and the module the null device", [&] { write_file("CUSTOMER.DBF", table); },
       {"schemakr", "CUSTOMER"}, "/dev/null\nyn", {"/dev/null"}, {}, "", 0, "/dev/null"},
      // Entries that are there under the exact name but are no table.
      {"a link that leads nowhere beside the table",
       [&] { write_file("CUSTOMER.DBF", table), std::filesystem::create_symlink("NOWHERE", "customer.dbf"); },
       {"schemakr", "customer"}, "OUT.PRG\nn", {"OUT.PRG"}, {"customer.dbf"}, ""},
      {"a directory beside the table",
       [&] { write_file("ORDERS.DBF", table), std::filesystem::create_directory("orders.dbf"); },
       {"schemakr", "orders"}, "OUT.PRG\nn", {"OUT.PRG"}, {"orders.dbf"}, ""},
      {"a link that leads nowhere and no table", [&] { std::filesystem::create_symlink("NOWHERE", "lonely.dbf"); },
       {"schemakr", "lonely", "alone"}, "OUT.PRG\nn", {"OUT.PRG"}, {},
       "Unable to open lonely.dbf\nUnable to open alone.dbf\n"},
      // Renamed after the start-up listed it: the folder is read once more.
      {"a table renamed during the run", [&] { write_file("X.DBF", table), write_file("Y.DBF", table); },
       {"schemakr", "*.DBF"}, "OUT.PRG\nn", {"OUT.PRG"}, {"X.dbf", "Y.dbf"}, "", 0, "",
       [] { std::filesystem::rename("X.DBF", "X.Dbf"), std::filesystem::rename("Y.DBF", "y.DBF"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    c.make();
    std::map<std::string, std::string> before = snapshot();
    RunOptions options{.standard_output_file = c.standard_output_file, .permissions_bind = true};
    if (c.at_first_prompt)
      options.at_first_prompt = [&] {
        c.at_first_prompt();
        before = snapshot();
      };
    if (c.at_screen_question)
      options.after_input = [&](pid_t) {
        ::usleep(300 * 1000);  // time for the new file to be made
        c.at_screen_question();
        before = snapshot();
        std::erase_if(before, [](const auto& entry) { return entry.first.starts_with(".schemakr-"); });
      };
    const PipedRun run = run_piped(program, c.arguments, c.input, options);
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    if (c.standard_output_file.empty()) {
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
  struct Case { std::string input, shown; };
  const Case cases[] = {
      {"same.prg\ny", "Enter name of output file: \aFile same.prg already EXISTS!  Overwrite? y\n"},
      {"other.prg\nnOLD.PRG\nY", "Enter name of output file: \aFile other.prg already EXISTS!  Overwrite? n\n"
                                  "Enter name of output file: \aFile OLD.PRG already EXISTS!  Overwrite? Y\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    write_file("OLD.PRG", "old");
    write_file("other.prg", "keep");
    const std::string module = c.input.starts_with("same") ? "same.prg" : "OLD.PRG";
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF"}, c.input,
                                   {.standard_output_file = module, .after_input = [](pid_t pid) {
                                      ::usleep(300 * 1000);
                                      ::kill(pid, SIGTERM);
                                    }});
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
    EXPECT_EQ(c.shown, read_file(module));
    EXPECT_EQ("keep", read_file("other.prg"));
    EXPECT_EQ("SCHEMAKR stopped: " + module + " is unchanged\n", run.err);
    for (const auto& [name, bytes] : snapshot()) EXPECT_FALSE(name.starts_with(".schemakr-")) << name;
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
  EXPECT_EQ("Unable to open GONE.dbf\nUnable to read field description\nUnable to open NOWDIR.dbf\n"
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
  struct Case { std::string name, input, out, err; RunOptions options = {}; std::string made = {}; };
  const Case cases[] = {
      {"full disk", "/dev/full\nyn",
       name_prompt + "\aFile /dev/full already EXISTS!  Overwrite? y\n" + echo_prompt + "n\n",
       "Unable to write output file /dev/full: No space left on device\n"},
      // The module's new file, whose close fails: nothing is put in place.
      {"a close that fails", "OUT.PRG\nn", name_prompt + echo_prompt + "n\n",
       "Unable to write output file OUT.PRG: Input/output error\n", failing_close_of(".schemakr-")},
      {"no such directory", "no/such/OUT.PRG\n", name_prompt + "\aERROR opening output file no/such/OUT.PRG.\n", ""},
      {"under a file", "CUSTOMER.DBF/OUT.PRG\n",
       name_prompt + "\aERROR opening output file CUSTOMER.DBF/OUT.PRG.\n", ""},
      {"a directory that refuses", "/sys/OUT.PRG\n", name_prompt + "\aERROR opening output file /sys/OUT.PRG.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("CUSTOMER.DBF", customer_table());
    const auto before = snapshot();
    const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF"}, c.input, c.options);
    EXPECT_EQ(1, exit_status(run));
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    auto after = snapshot();
    if (!c.made.empty()) {
      EXPECT_EQ(1u, after.erase(c.made));
    }
    EXPECT_EQ(before, after);
  }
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

  struct Case { std::string name; RunOptions options; int status; std::string out, err; };
  const Case cases[] = {
      // A closed descriptor is taken by the null device, never by the module
      // or a table, so no prompt and no message lands in the module.
      {"standard output closed", {.no_standard_output = true}, 0, "", missing},
      {"standard error closed", {.no_standard_error = true}, 0, ordinary.out, ""},
      // The screen is only a copy: the questions are still answered and the
      // module is written whole; the run then says it could not show it all.
      {"reader of standard output gone after the first prompt", {.output_closed_at_first_prompt = true}, 1,
       name_prompt, missing + "Unable to write to standard output: Broken pipe\n"},
      // Standard error fails too, and is ignored: there is nowhere to tell it.
      {"both on a full device", {.output_file = "/dev/full"}, 1, "", ""},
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
  struct Case { std::string name, input; bool no_input; int status; bool module; };
  const Case cases[] = {
      {"closed from the start", "", true, 1, false},
      {"ends at the name prompt", "", false, 1, false},
      {"ends inside the name", "OUT.P", false, 0, true},  // the bytes typed are the name
      {"ends at the overwrite question", "OLD.PRG\n", false, 1, false},
      {"ends at the screen question", "NEW.PRG\n", false, 0, true},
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
  struct Case { std::string name; int tables, directories; };
  const Case cases[] = {
      {"one directory", 2000, 1},
      {"a directory for each table", 20, 20},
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
