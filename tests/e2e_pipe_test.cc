// The built program through pipes, as a script would drive it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

#include "app/usage_screen.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/golden.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"

using namespace std::string_literals;

namespace {

const std::string program = SCHEMAKR_PATH;
const std::string name_prompt = "Enter name of output file: ";
const std::string echo_prompt = "Display Output to Screen? ";

int exit_status(const PipedRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

// The tables of the module's blocks, in order, each followed by a blank.
std::string module_tables(const std::string& module) {
  std::string tables;
  for (std::size_t at = 0; (at = module.find("  @24,5 SAY \"Creating ", at)) != std::string::npos;) {
    at += 22;
    tables += module.substr(at, module.find('"', at) - at) + ' ';
  }
  return tables;
}

}  // namespace

TEST(PipedRun, WorkedExampleFromTheExampleTable) {
  ScopedTempDir dir;
  std::filesystem::copy_file(std::string(SCHEMAKR_EXAMPLES) + "/CUSTOMER.DBF", "CUSTOMER.DBF");
  const PipedRun run = run_piped(program, {"schemakr", "CUSTOMER.DBF"}, "MAKEDBFS.PRG\nn");
  EXPECT_EQ(0, exit_status(run));
  EXPECT_EQ(name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", run.out);
  EXPECT_EQ("", run.err);
  const std::string module = worked_example_module(today_text());
  EXPECT_EQ(module, read_file("MAKEDBFS.PRG"));

  // Both streams to one file, as `>all.txt 2>&1`: the message about the
  // missing table stands between the header and the block, where it was
  // found, not inside what the buffered screen had before it.
  const PipedRun to_one_file =
      run_piped(program, {"schemakr", "MISSING", "CUSTOMER.DBF"}, "MAKEDBFS.PRG\nYy", {.output_file = "all.txt"});
  EXPECT_EQ(0, exit_status(to_one_file));
  std::string shown = module;
  for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
  const std::size_t header_end = shown.find("IF .NOT. FILE");
  EXPECT_EQ(name_prompt + "\aFile MAKEDBFS.PRG already EXISTS!  Overwrite? Y\n" + echo_prompt + "y\n" +
                shown.substr(0, header_end) + "Unable to open MISSING.dbf\n" + shown.substr(header_end) +
                "\nSCHEMAKR Done!",
            read_file("all.txt"));
  EXPECT_EQ(module, read_file("MAKEDBFS.PRG"));
}

TEST(PipedRun, ScreenCopyReachesAPipeWhileTheModuleIsMade) {
  // A screen copy of megabytes goes out in pieces as it is made, not held
  // whole until the end: its first text reaches the reader while the module
  // is not yet under its name. The program cannot get ahead of the reader by
  // more than the pipe and one piece, whatever the machine's speed.
  ScopedTempDir dir;
  write_file("CUSTOMER.DBF", customer_table());
  std::vector<std::string> arguments{"schemakr"};
  arguments.insert(arguments.end(), 4000, "CUSTOMER.DBF");
  const std::size_t answers_shown = name_prompt.size() + echo_prompt.size() + 2;
  bool copy_seen = false, module_there = false;
  const PipedRun run = run_piped(program, arguments, "OUT.PRG\ny", {.on_output = [&](const std::string& out) {
                                   if (copy_seen || out.size() <= answers_shown) return;
                                   copy_seen = true;
                                   module_there = file_exists("OUT.PRG");
                                 }});
  EXPECT_EQ(0, exit_status(run));
  EXPECT_EQ("", run.err);
  EXPECT_TRUE(run.out.ends_with("SCHEMAKR Done!"));
  EXPECT_GT(run.out.size(), 2'000'000u);
  EXPECT_TRUE(copy_seen);
  EXPECT_FALSE(module_there) << "the screen copy reached the pipe only once the module was whole";
}

TEST(PipedRun, KeysAndLinesShareOneStream) {
  ScopedTempDir dir;
  struct Case {
    std::string input, out, module;
    int status;
  };
  const std::string asked = "\aFile OLD.PRG already EXISTS!  Overwrite? ";
  const Case cases[] = {
      {"NEW.PRG\nn", name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", "NEW.PRG", 0},
      {"NEW.PRG\r\nY", name_prompt + echo_prompt + "y\n", "NEW.PRG", 0},  // screen copy follows
      {"NEW.PRG", name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", "NEW.PRG", 0},
      {"OLD.PRG\nnNEW.PRG\nn", name_prompt + asked + "n\n" + name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!",
       "NEW.PRG", 0},
      {"OLD.PRG\nYn", name_prompt + asked + "Y\n" + echo_prompt + "n\n\nSCHEMAKR Done!", "OLD.PRG", 0},
      {"", name_prompt + "\nNo output file name given: the input has ended.\n", "", 1},
      {"OLD.PRG\n", name_prompt + asked + "\n" + name_prompt + "\nNo output file name given: the input has ended.\n",
       "", 1},
      // The reply ends at its first zero byte.
      {"OLD.PRG\0NEW.PRG\nYn"s, name_prompt + asked + "Y\n" + echo_prompt + "n\n\nSCHEMAKR Done!", "OLD.PRG", 0},
      {"NEW.PRG\0X\\OLD.PRG\nn"s, name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", "NEW.PRG", 0},
      {std::string(5000, 'x') + "\nNEW.PRG\nn",
       name_prompt + "Output file name too long: at most 4095 characters.\n" + name_prompt + echo_prompt +
           "n\n\nSCHEMAKR Done!",
       "NEW.PRG", 0},
      // Only the bytes before the zero byte count towards the limit.
      {"NEW.PRG\0"s + std::string(5000, 'x') + "\nn", name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", "NEW.PRG", 0},
      // The overwrite question shows a blank key as typed, a control key not.
      {"OLD.PRG\n NEW.PRG\nn", name_prompt + asked + " \n" + name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!",
       "NEW.PRG", 0},
      {"OLD.PRG\n\x01NEW.PRG\nn", name_prompt + asked + "\n" + name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!",
       "NEW.PRG", 0},
      // A carriage return is dropped only in front of a line feed.
      {"NEW.PRG\r", name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!", "NEW.PRG\r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    write_file("OLD.PRG", "keep");
    std::filesystem::remove("NEW.PRG");
    std::filesystem::remove("NEW.PRG\r");
    const PipedRun run = run_piped(program, {"schemakr", "GONE"}, c.input);
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.out, run.out.substr(0, c.out.size()));
    EXPECT_EQ(c.status == 0 ? "Unable to open GONE.dbf\n" : "", run.err);
    EXPECT_EQ(c.module == "OLD.PRG", read_file("OLD.PRG") != "keep");
    EXPECT_EQ(c.module == "NEW.PRG", file_exists("NEW.PRG"));
    EXPECT_EQ(c.module == "NEW.PRG\r", file_exists("NEW.PRG\r"));
    // How a control byte of the name shows in the module's comments is the
    // writer's own business; here only the name of the file counts.
    if (!c.module.empty() && c.module.find('\r') == std::string::npos) {
      const std::string module = read_file(c.module);
      EXPECT_TRUE(module.starts_with("* Source File " + c.module + "\r\n*\r\n")) << module;
      EXPECT_TRUE(module.ends_with("* End of Program " + c.module + " *\r\n*******************************\r\n"))
          << module;
    }
  }
}

TEST(PipedRun, ModuleIsMadeAsTheUmaskAllowsOrAsTheOldOneWas) {
  // A new module is a file like any the user makes: read and write for all,
  // less what the umask takes away. A module that replaces an old one keeps
  // the old one's permission bits, and a link as the name stays the link,
  // its target replaced; a link that leads nowhere makes its target.
  namespace fs = std::filesystem;
  enum class Name { plain, link, dangling_link };
  struct Case {
    int umask;
    int old_mode;
    Name name;
    int mode;
  };  // old_mode -1: no old module
  const Case cases[] = {
      {0002, -1, Name::plain, 0664},   {0022, -1, Name::plain, 0644},   {0077, -1, Name::plain, 0600},
      {0000, -1, Name::plain, 0666},   {0022, 0640, Name::plain, 0640}, {0000, 0600, Name::plain, 0600},
      {0077, 0755, Name::plain, 0755}, {0022, 0640, Name::link, 0640},  {0022, -1, Name::dangling_link, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.old_mode) + " " +
                 std::to_string(static_cast<int>(c.name)));
    ScopedTempDir dir;
    fs::create_directory("real");
    const bool link = c.name != Name::plain;
    const std::string name = link ? "LINK.PRG" : "OUT.PRG", target = link ? "real/OUT.PRG" : "OUT.PRG";
    if (c.old_mode >= 0) {
      write_file(target, "old");
      fs::permissions(target, static_cast<fs::perms>(c.old_mode));
    }
    if (link) fs::create_symlink(target, name);
    const bool asked = c.old_mode >= 0 || link;
    const PipedRun run = run_piped(program, {"schemakr", "GONE"}, name + (asked ? "\nyn" : "\nn"), {.umask = c.umask});
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ(static_cast<fs::perms>(c.mode), fs::status(target).permissions());
    EXPECT_TRUE(read_file(target).starts_with("* Source File " + name + "\r\n"));
    std::set<std::string> entries, expected = {"real", target};
    for (const auto& entry : fs::recursive_directory_iterator("."))
      entries.insert(entry.path().lexically_relative("."));
    if (link) {
      EXPECT_EQ(target, fs::read_symlink(name));
      expected.insert(name);
    }
    EXPECT_EQ(expected, entries);
  }
}

TEST(PipedRun, UsageScreenAndExitStatus) {
  ScopedTempDir dir;
  // Installed under a name that is also a pattern matching a file beside it,
  // the program still counts no argument: its own path is never expanded.
  std::filesystem::copy_file(program, "s?kr");
  std::filesystem::permissions("s?kr", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  write_file("sakr", "x");
  for (const std::string& path : {program, dir.path() + "/s?kr"}) {
    SCOPED_TRACE(path);
    const PipedRun run = run_piped(path, {"./s?kr"}, "OUT.PRG\nn");
    EXPECT_EQ(1, exit_status(run));
    EXPECT_EQ(usage_screen(), run.out);
    // On Linux the last lines name the manual page and the installed README.
    EXPECT_TRUE(
        run.out.ends_with("\n\t     Full manual: man schemakr. The README, in the sources or\n"
                          "\tin share/doc/schemakr, sums up every message and exit status.\n\n"
                          "\t            The SCHEMAKR project\n\t     Free software under the MIT licence.\n"))
        << run.out;
    EXPECT_EQ("", run.err);
    EXPECT_FALSE(file_exists("OUT.PRG"));
  }
}

TEST(PipedRun, HelpAndVersionAsTheOnlyArgument) {
  ScopedTempDir dir;
  write_file("--help.dbf", customer_table());
  write_file("CUSTOMER.DBF", customer_table());
  const std::string made = name_prompt + echo_prompt + "n\n\nSCHEMAKR Done!";
  struct Case {
    std::vector<std::string> arguments;
    std::string out, err, tables;
  };
  const Case cases[] = {
      {{"schemakr", "--help"}, usage_screen(), "", ""},
      {{"schemakr", "--version"}, "schemakr " SCHEMAKR_VERSION "\n", "", ""},
      // Beside a table, or behind a directory part, it names a table.
      {{"schemakr", "--help", "CUSTOMER"}, made, "", "--help.dbf CUSTOMER.dbf "},
      {{"schemakr", "./--help"}, made, "", "--help.dbf "},
      {{"schemakr", "--version", "CUSTOMER"}, made, "Unable to open --version.dbf\n", "CUSTOMER.dbf "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::filesystem::remove("OUT.PRG");
    const PipedRun run = run_piped(program, c.arguments, "OUT.PRG\nn");
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.tables, file_exists("OUT.PRG") ? module_tables(read_file("OUT.PRG")) : "");
  }
  // /? is a path on Linux: a pattern in the root directory, then a table.
  std::filesystem::remove("OUT.PRG");
  const PipedRun slash = run_piped(program, {"schemakr", "/?"}, "OUT.PRG\nn");
  EXPECT_EQ(0, exit_status(slash));
  EXPECT_EQ(made, slash.out);
  EXPECT_TRUE(file_exists("OUT.PRG"));
  // Told on standard error when standard output cannot take it.
  const PipedRun closed = run_piped(program, {"schemakr", "--help"}, "", {.no_standard_output = true});
  EXPECT_EQ(0, exit_status(closed));  // the null device takes the screen
  const PipedRun full = run_piped(program, {"schemakr", "--version"}, "", {.standard_output_file = "/dev/full"});
  EXPECT_EQ(1, exit_status(full));
  EXPECT_EQ("Unable to write to standard output: No space left on device\n", full.err);
}

TEST(PipedRun, QuotedPatternIsExpandedByTheProgram) {
  ScopedTempDir dir;
  write_file("orders.dbf", dbf_table({{"ORDERNO", 'N', 8, 0}}));
  write_file("CUSTOMER.DBF", customer_table());
  write_file("ITEMS.DBF", dbf_table({{"ITEMNO", 'C', 10, 0}}));
  write_file("NOTES.TXT", "not a table");
  const PipedRun run = run_piped(program, {"schemakr", "*.DBF"}, "OUT.PRG\nn");
  EXPECT_EQ(0, exit_status(run));
  EXPECT_EQ("", run.err);
  const std::string module = read_file("OUT.PRG");
  const std::size_t customer = module.find("FILE(\"CUSTOMER.dbf\")"), items = module.find("FILE(\"ITEMS.dbf\")"),
                    orders = module.find("FILE(\"orders.dbf\")");
  ASSERT_NE(std::string::npos, orders);
  EXPECT_LT(customer, items);
  EXPECT_LT(items, orders);
  EXPECT_EQ(std::string::npos, module.find("NOTES"));
}

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST(PipedRun, ArgumentListBeyondMemory) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
  ScopedTempDir dir;
  for (int i = 0; i < 1000; ++i) write_file("T" + std::to_string(i) + ".DBF", "");
  // A long prefix makes every match entry long: 40 patterns of 1,000 matches
  // of 4,000 bytes each want 160 MB, far past the limit.
  std::string prefix;
  while (prefix.size() < 4000) prefix += "./";
  std::vector<std::string> arguments{"schemakr"};
  for (int i = 0; i < 40; ++i) arguments.push_back(prefix + "*.DBF");
  write_file("OUT.PRG", "keep");
  const PipedRun run = run_piped(program, arguments, "OUT.PRG\nyn", {.limits = {{RLIMIT_AS, 96ul << 20}}});
  EXPECT_EQ(255, exit_status(run));
  EXPECT_EQ("", run.out);
  EXPECT_EQ("\r\nrun-time error R6008\r\n- not enough space for arguments\r\n", run.err);
  EXPECT_EQ("keep", read_file("OUT.PRG"));
  // The same run with room enough gets through to the dialogue.
  const PipedRun roomy =
      run_piped(program, {"schemakr", prefix + "T1*.DBF"}, "NEW.PRG\nn", {.limits = {{RLIMIT_AS, 96ul << 20}}});
  EXPECT_EQ(0, exit_status(roomy));
}

TEST(PipedRun, EveryAddressSpaceLimit) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
  // From the smallest limit under which the program itself runs (the system
  // has loaded it and its libraries) up to the one its module needs, page by
  // page: each run makes the module whole, or ends with status 255 or 1 and
  // one line and leaves the old module as it was. A table whose fields do
  // not fit is told by the reader and left out, and the run goes on.
  ScopedTempDir dir;
  std::vector<TestField> wide;  // about 120 KB of module per table: over 1 MiB in all
  for (int i = 0; i < 1000; ++i) wide.push_back({"FIELD" + std::to_string(i), 'C', 10, 0});
  for (int i = 0; i < 10; ++i) write_file("T" + std::to_string(i) + ".DBF", dbf_table(wide));
  const std::vector<std::string> arguments{"schemakr", "*.DBF"};
  const std::string input = "V.PRG\nyn";
  const auto run_under = [&](unsigned long pages) {
    write_file("V.PRG", "old");
    return run_piped(program, arguments, input, {.limits = {{RLIMIT_AS, pages << 12}}});
  };
  const PipedRun unlimited = run_piped(program, arguments, input);
  ASSERT_EQ(0, exit_status(unlimited));
  const std::string module = read_file("V.PRG");
  // The program never ends with status 127; the system's loader does, when
  // it cannot map the program and its libraries.
  const auto loaded = [](const PipedRun& run) { return exit_status(run) != 127; };
  // The least number of pages for which `holds` holds, below `high`
  // (where it holds), by halving.
  const auto least = [&](unsigned long high, const auto& holds) {
    unsigned long low = 0;
    while (high - low > 1) {
      const unsigned long middle = low + (high - low) / 2;
      (holds(run_under(middle)) ? high : low) = middle;
    }
    return high;
  };
  const unsigned long enough = 1ul << 16;  // 256 MiB
  ASSERT_EQ(0, exit_status(run_under(enough)));
  const unsigned long starts = least(enough, loaded);
  const unsigned long whole =
      least(enough, [](const PipedRun& run) { return exit_status(run) == 0 && run.err.empty(); });
  ASSERT_LE(starts, whole);
  const std::string r6008 = "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";
  for (unsigned long pages = starts; pages <= whole + 4; ++pages) {
    SCOPED_TRACE(std::to_string(pages * 4) + " KiB, of " + std::to_string(starts * 4) + " to start and " +
                 std::to_string(whole * 4) + " for the module");
    const PipedRun run = run_under(pages);
    const int status = exit_status(run);
    if (status == 0) {
      std::string err = run.err;
      for (std::size_t at; (at = err.find("Unable to allocate memory for fields\n")) != std::string::npos;)
        err.erase(at, 37);
      EXPECT_EQ("", err);
      const std::string made = read_file("V.PRG");
      EXPECT_TRUE(run.err.empty() ? made == module : whole_module_of(made, module));
      EXPECT_TRUE(run.out.ends_with("SCHEMAKR Done!"));
    } else {
      EXPECT_TRUE(status == 255 || status == 1) << run.status << ": " << run.err;
      const bool one_line = run.err.find('\n') == run.err.size() - 1;
      EXPECT_TRUE(one_line || run.err == r6008) << run.err;
      EXPECT_EQ("old", read_file("V.PRG"));
      EXPECT_EQ(std::string::npos, run.out.find("SCHEMAKR Done!"));
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".schemakr-"));
      ++entries;
    }
    EXPECT_EQ(11u, entries);  // the tables and V.PRG
  }
  // A module of one small table never asks for the large write piece: it is
  // whole with half of that piece above the smallest limit that starts.
  std::filesystem::create_directory("narrow");
  write_file("narrow/C.DBF", customer_table());
  const PipedRun small =
      run_piped(program, {"schemakr", "narrow/C.DBF"}, "N.PRG\nn", {.limits = {{RLIMIT_AS, (starts + 128) << 12}}});
  EXPECT_EQ(0, exit_status(small));
  EXPECT_EQ("", small.err);
}

TEST(PipedRun, NamesWithSeveralDots) {
  ScopedTempDir dir;
  write_file("orders.2023.dbf", dbf_table({{"ORDERNO", 'N', 8, 0}}));
  write_file("orders.dbf", dbf_table({{"OLDNO", 'N', 8, 0}}));
  write_file("A.B.dbf", dbf_table({{"AB", 'C', 1, 0}}));
  write_file("A.dbf", dbf_table({{"A", 'C', 1, 0}}));
  struct Case {
    std::vector<std::string> arguments;
    std::string tables, err;
  };
  const Case cases[] = {
      {{"*.dbf"}, "A.B.dbf A.dbf orders.2023.dbf orders.dbf ", ""},
      {{"orders.2023.dbf"}, "orders.2023.dbf ", ""},
      {{"orders.2023"}, "orders.2023.dbf ", ""},
      {{"orders.2023.DBF", "orders.DBF"}, "orders.2023.dbf orders.dbf ", ""},
      {{"orders.*.dbf"}, "orders.2023.dbf ", ""},
      {{"A.B.X", "A.X"}, "A.B.dbf A.dbf ", ""},
      {{"orders.2024"}, "", "Unable to open orders.2024.dbf\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::vector<std::string> arguments{"schemakr"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::filesystem::remove("OUT.PRG");
    const PipedRun run = run_piped(program, arguments, "OUT.PRG\nn");
    EXPECT_EQ(0, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    // The tables of the module's blocks, in order, each with the field that
    // tells which file was read.
    const std::string module = read_file("OUT.PRG");
    EXPECT_EQ(c.tables, module_tables(module));
    EXPECT_EQ(c.tables.find("orders.2023.dbf") != std::string::npos, module.find("\"ORDERNO\"") != std::string::npos);
    EXPECT_EQ(c.tables.find("A.B.dbf") != std::string::npos, module.find("\"AB\"") != std::string::npos);
  }
}

TEST(PipedRun, CaseTwinsAreReadUnderTheNameGiven) {
  ScopedTempDir dir;
  // Each table's one field tells which file was read.
  for (const std::string name : {"A.DBF", "a.dbf", "A.dbf", "b.DBF", "B.dbf"})
    write_file(name, dbf_table({{name.substr(0, 1) + "_" + name.substr(2), 'C', 1, 0}}));
  std::filesystem::create_directory("stray");
  write_file("stray/CUSTOMER.DBF", customer_table());
  write_file("stray/CUSTOMER.dbf", "* a module saved under the table's name\r\n");
  std::filesystem::create_directory("long");
  write_file("long/longname1.dbf", dbf_table({{"LONG", 'C', 1, 0}}));
  write_file("long/LONGNAME1.DBFX", dbf_table({{"LONGER", 'C', 1, 0}}));
  std::filesystem::create_directory("twin");
  write_file("twin/T.DBF", dbf_table({{"REFUSED", 'C', 1, 0}}));
  write_file("twin/t.DBF", dbf_table({{"OTHER", 'C', 1, 0}}));
  std::filesystem::permissions("twin/T.DBF", std::filesystem::perms::none);
  std::filesystem::create_directory("noread");
  write_file("noread/CUSTOMER.DBF", dbf_table({{"UNLISTED", 'C', 1, 0}}));
  std::filesystem::permissions("noread", std::filesystem::perms::owner_exec);
  struct Case {
    std::vector<std::string> arguments;
    std::string blocks, err;
    int status = 0;
  };
  const Case cases[] = {
      // The names the pattern finds keep their case in the lookup, and the
      // table names of the module keep the forced ".dbf".
      {{"*.DBF"}, "A.dbf:A_DBF A.dbf:A_dbf B.dbf:B_dbf a.dbf:a_dbf b.dbf:b_DBF ", ""},
      {{"b.DBF", "B.DBF", "b", "a.DBF"}, "b.dbf:b_DBF B.dbf:B_dbf b.dbf:B_dbf a.dbf:a_dbf ", ""},
      {{"stray/CUSTOMER.DBF"}, "CUSTOMER.dbf:CUSTNO ", ""},
      // A longer name that begins as the table's does is another name.
      {{"long/LONGNAME1"}, "LONGNAME1.dbf:LONG ", ""},
      // A twin that is there but refuses to open ends the lookup: no other
      // one is read in its place.
      {{"twin/T"}, "", "Unable to open twin/T.dbf\n"},
      // Under a file there is no directory to read, and nothing fails.
      {{"A.DBF/*.DBF", "A.DBF/customer"}, "", "Unable to open A.DBF/*.dbf\nUnable to open A.DBF/customer.dbf\n"},
      {{"noread/CUSTOMER.DBF", "noread/customer"},
       "CUSTOMER.dbf:UNLISTED ",
       "Unable to read directory noread/: Permission denied\nUnable to open noread/customer.dbf\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    std::vector<std::string> arguments{"schemakr"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::filesystem::remove("OUT.PRG");
    const PipedRun run = run_piped(program, arguments, "OUT.PRG\nn", {.permissions_bind = true});
    EXPECT_EQ(c.status, exit_status(run));
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.status == 0, run.out.ends_with("SCHEMAKR Done!")) << run.out;
    // Each block's table name and its first field.
    const std::string module = read_file("OUT.PRG");
    std::string blocks;
    for (std::size_t at = 0; (at = module.find("IF .NOT. FILE(\"", at)) != std::string::npos;) {
      at += 15;
      const std::size_t field = module.find("field_name WITH \"", at) + 17;
      blocks += module.substr(at, module.find('"', at) - at) + ':' +
                module.substr(field, module.find('"', field) - field) + ' ';
    }
    EXPECT_EQ(c.blocks, blocks);
  }
}
