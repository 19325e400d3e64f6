// The built program on a pseudo-terminal: single keys without Enter, and the
// terminal left as it was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/dbf_bytes.h"
#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string program = SCHEMAKR_PATH;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace

TEST(TerminalRun, SingleKeysWithoutEnter) {
  ScopedTempDir dir;
  write_file("OLD.PRG", "keep");
  write_file("CUSTOMER.DBF", customer_table());
  PtyRun run(program, {"schemakr", "CUSTOMER"});
  ASSERT_TRUE(run.wait_for("Enter name of output file: "));
  const termios before = run.settings();
  run.send("OLD.PRG\r");
  ASSERT_TRUE(run.wait_for("Overwrite? "));
  ASSERT_TRUE(run.wait_for_key_mode());
  run.send("n");  // no Enter: the key alone answers, and shows
  ASSERT_TRUE(run.wait_for("Enter name of output file: "));
  EXPECT_TRUE(same_settings(before, run.settings()));
  run.send("NEW.PRG\r");
  ASSERT_TRUE(run.wait_for("Display Output to Screen? "));
  ASSERT_TRUE(run.wait_for_key_mode());
  run.send("Y");
  const int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(same_settings(before, run.settings()));
  const std::string transcript = run.transcript();
  // The terminal echoes the reply lines; the key at the screen question is
  // not echoed, only the program's "y" shows.
  const std::string start =
      "Enter name of output file: OLD.PRG\n\aFile OLD.PRG already EXISTS!  Overwrite? n\n"
      "Enter name of output file: NEW.PRG\nDisplay Output to Screen? y\n* Source File NEW.PRG\n";
  EXPECT_EQ(start, transcript.substr(0, start.size()));
  EXPECT_NE(std::string::npos, transcript.find("  REPLACE field_name WITH \"BALANCE\", field_type WITH \"N\", ;\n"));
  EXPECT_TRUE(transcript.ends_with("* End of Program NEW.PRG *\n*******************************\n\nSCHEMAKR Done!"));
  EXPECT_EQ("keep", read_file("OLD.PRG"));
}

TEST(TerminalRun, KeyOfSeveralBytesIsOneKey) {
  ScopedTempDir dir;
  write_file("OLD.PRG", "keep");
  PtyRun run(program, {"schemakr", "GONE"});
  ASSERT_TRUE(run.wait_for("Enter name of output file: "));
  run.send("OLD.PRG\r");
  ASSERT_TRUE(run.wait_for("Overwrite? "));
  ASSERT_TRUE(run.wait_for_key_mode());
  run.send("\x1b[A");  // cursor up: no, and nothing of it is left for the reply
  ASSERT_TRUE(run.wait_for("Enter name of output file: "));
  run.send("OLD.PRG\r");
  ASSERT_TRUE(run.wait_for("Overwrite? "));
  ASSERT_TRUE(run.wait_for_key_mode());
  run.send("\xE2\x82\xAC");  // a character of three bytes: no, shown whole, and none of it in the next name
  ASSERT_TRUE(run.wait_for("Enter name of output file: "));
  run.send("NEW.PRG\r");
  ASSERT_TRUE(run.wait_for("Display Output to Screen? "));
  ASSERT_TRUE(run.wait_for_key_mode());
  run.send("\xC3\xBD");  // a character of two bytes is one key too: no
  const int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(file_exists("NEW.PRG"));
  EXPECT_EQ("keep", read_file("OLD.PRG"));
  EXPECT_NE(std::string::npos, run.transcript().find("Overwrite? \nEnter name of output file: OLD.PRG\n"
                                                     "\aFile OLD.PRG already EXISTS!  Overwrite? \xE2\x82\xAC\n"
                                                     "Enter name of output file: NEW.PRG\n"
                                                     "Display Output to Screen? n\n"))
      << run.transcript();
  // No file under a name that took a stray byte of a key.
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()));
}

TEST(TerminalRun, SignalAtAKeyOrWhileWritingLeavesTheOldModule) {
  // Where the signal comes: at a question, or while the tables are written
  // with the screen copy on, the program held up by a terminal that is not
  // read.
  enum class At { overwrite_question, screen_question, screen_question_after_overwrite, writing };
  struct Case {
    int signal;
    At at;
    bool ignored_at_start = false;
  };
  const Case cases[] = {
      {SIGINT, At::overwrite_question},
      {SIGINT, At::screen_question},
      {SIGINT, At::screen_question_after_overwrite},
      {SIGINT, At::writing},
      {SIGTERM, At::overwrite_question},
      {SIGTERM, At::screen_question},
      {SIGTERM, At::screen_question_after_overwrite},
      {SIGTERM, At::writing},
      {SIGHUP, At::overwrite_question},
      {SIGHUP, At::screen_question},
      {SIGHUP, At::screen_question_after_overwrite},
      {SIGHUP, At::writing},
      {SIGQUIT, At::writing},
      // The other signals whose usual effect ends a process.
      {SIGUSR1, At::screen_question_after_overwrite},
      {SIGUSR2, At::screen_question_after_overwrite},
      {SIGALRM, At::screen_question_after_overwrite},
      {SIGVTALRM, At::screen_question_after_overwrite},
      {SIGPROF, At::screen_question_after_overwrite},
      {SIGXCPU, At::screen_question_after_overwrite},
      {SIGPOLL, At::screen_question_after_overwrite},
      {SIGPWR, At::screen_question_after_overwrite},
      {SIGUSR1, At::screen_question},
      // A signal ignored when the program starts (as under nohup) stays
      // ignored while a key is awaited: the run goes on and ends as usual.
      {SIGHUP, At::screen_question, true},
      {SIGTERM, At::screen_question, true},
      {SIGQUIT, At::screen_question, true},
  };
  const char* const places[] = {"at the overwrite question", "at the screen question",
                                "at the screen question after an overwrite", "while writing"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + places[static_cast<int>(c.at)] +
                 (c.ignored_at_start ? ", ignored at the start" : ""));
    ScopedTempDir dir;
    write_file("OLD.PRG", "keep");
    write_file("CUSTOMER.DBF", customer_table());
    const bool writing = c.at == At::writing;
    if (writing)
      for (int i = 0; i < 2000; ++i) write_file("T" + std::to_string(10000 + i) + ".DBF", customer_table());
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
    PtyRun run(program, {"schemakr", writing ? "*.DBF" : "CUSTOMER"},
               c.ignored_at_start ? std::vector<int>{c.signal} : std::vector<int>{});
    ASSERT_TRUE(run.wait_for("Enter name of output file: "));
    const termios before = run.settings();
    const bool overwrite = c.at != At::screen_question;
    run.send(overwrite ? "OLD.PRG\r" : "NEW.PRG\r");
    if (overwrite) {
      ASSERT_TRUE(run.wait_for("Overwrite? "));
      ASSERT_TRUE(run.wait_for_key_mode());
    }
    if (c.at != At::overwrite_question) {
      if (overwrite) run.send("y");
      ASSERT_TRUE(run.wait_for("Screen? "));
      ASSERT_TRUE(run.wait_for_key_mode());
    }
    if (writing) {
      // The screen copy goes on until the terminal is full, and waits there.
      run.send("y");
      ASSERT_TRUE(run.wait_for("Creating T10100.dbf"));
      ::usleep(300 * 1000);
    }
    if (c.signal == SIGINT) run.send("\x03");  // Ctrl-C, as the terminal sends it
    else ::kill(run.pid(), c.signal);
    if (c.ignored_at_start) {
      // Time for the signal to arrive before the key does.
      ::usleep(200 * 1000);
      run.send("n");
    }
    const int status = run.finish();
    if (c.ignored_at_start) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(c.signal, WTERMSIG(status));
    }
    EXPECT_TRUE(same_settings(before, run.settings()));
    EXPECT_EQ("keep", read_file("OLD.PRG"));
    EXPECT_EQ(customer_table(), read_file("CUSTOMER.DBF"));
    // The module stands under its name only once whole: a signal leaves
    // neither NEW.PRG nor the new file it was written to, and says so once
    // that file was made; a run that goes on writes it whole.
    const bool made = c.ignored_at_start;
    EXPECT_EQ(made, file_exists("NEW.PRG"));
    if (made) {
      EXPECT_NE(std::string::npos, read_file("NEW.PRG").find("FILE(\"CUSTOMER.dbf\")"));
      names.insert("NEW.PRG");
    }
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(".")) after.insert(entry.path().filename());
    EXPECT_EQ(names, after);
    // The line starts a line of its own, below the question.
    const bool told = !made && c.at != At::overwrite_question;
    EXPECT_EQ(told, run.transcript().find("\nSCHEMAKR stopped: " + std::string(overwrite ? "OLD.PRG is unchanged\n"
                                                                                         : "NEW.PRG was not made\n")) !=
                        std::string::npos)
        << run.transcript().substr(0, 400);
  }
}

TEST(TerminalRun, KeysAtTheOverwriteQuestion) {
  struct Case {
    std::string name, keys;
    bool overwrite;     // the keys say yes, and answer the screen question too
    std::string shown;  // what follows "Overwrite? " up to the next prompt
  };
  const Case cases[] = {
      {"a character of two bytes", "\xC3\xA9", false, "\xC3\xA9\nEnter name of output file: "},
      {"Backspace, which is not shown", "\x7F", false, "\nEnter name of output file: "},
      {"two keys typed in one go", "yn", true, "y\nDisplay Output to Screen? n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    write_file("OLD.PRG", "keep");
    write_file("CUSTOMER.DBF", customer_table());
    PtyRun run(program, {"schemakr", "CUSTOMER"});
    ASSERT_TRUE(run.wait_for("Enter name of output file: "));
    run.send("OLD.PRG\r");
    ASSERT_TRUE(run.wait_for("Overwrite? "));
    ASSERT_TRUE(run.wait_for_key_mode());
    run.send(c.keys);
    if (!c.overwrite) {
      ASSERT_TRUE(run.wait_for("Enter name of output file: "));
      run.send("NEW.PRG\r");
      ASSERT_TRUE(run.wait_for("Display Output to Screen? "));
      ASSERT_TRUE(run.wait_for_key_mode());
      run.send("n");
    }
    // A run that waits for a key nobody sends is ended here.
    const bool done = run.wait_for("SCHEMAKR Done!", std::chrono::seconds(3));
    if (!done) ::kill(run.pid(), SIGKILL);
    const int status = run.finish();
    EXPECT_TRUE(done && WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.transcript();
    const std::string asked = "\aFile OLD.PRG already EXISTS!  Overwrite? ";
    EXPECT_NE(std::string::npos, run.transcript().find(asked + c.shown)) << run.transcript();
    // The module under the name typed, and no other file made.
    EXPECT_EQ(c.overwrite, read_file("OLD.PRG") != "keep");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
    const std::set<std::string> expected = c.overwrite ? std::set<std::string>{"CUSTOMER.DBF", "OLD.PRG"}
                                                       : std::set<std::string>{"CUSTOMER.DBF", "NEW.PRG", "OLD.PRG"};
    EXPECT_EQ(expected, names);
  }
}
