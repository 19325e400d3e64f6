// The manual page stays true to the program: every message the program writes
// and every status it ends with is in the page, in the section a reader looks
// in, word for word; and groff renders the page without a single warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

const std::string groff = SCHEMAKR_GROFF;  // empty when groff was not found
const std::string page = SCHEMAKR_MANUAL_PAGE;

// The page as plain text, without bold or underlining.
PipedRun render() { return run_piped(groff, {"groff", "-man", "-Tascii", "-P-cbou", "-ww", page}, ""); }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

// The lines of one section, from its heading to the next line that starts in
// the first column (the next heading, or the page's footer).
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading) {
  std::vector<std::string> body;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  for (++i; i < lines.size() && (lines[i].empty() || lines[i].front() == ' '); ++i) body.push_back(lines[i]);
  return body;
}

// Every text the program writes of its own, as it writes it; the variable
// parts are the words the page uses for them.
struct Message {
  std::string section;
  std::string text;
};
const Message messages[] = {
    // standard output: the dialogue
    {"DIALOGUE", "Enter name of output file: "},
    {"DIALOGUE", "No output file name given: the input has ended."},
    {"DIALOGUE", "Output file name too long: at most 4095 characters."},
    {"DIALOGUE", "File name already EXISTS!  Overwrite? "},
    {"DIALOGUE", "ERROR opening output file name."},
    {"DIALOGUE", "Display Output to Screen? "},
    {"DIALOGUE", "SCHEMAKR Done!"},
    // standard error: the table reader
    {"DIAGNOSTICS", "Unable to open path"},
    {"DIAGNOSTICS", "Unable to read Dbase header record"},
    {"DIAGNOSTICS", "path is not a Dbase III file"},
    {"DIAGNOSTICS", "path has a header length of 0"},
    {"DIAGNOSTICS", "Unable to allocate memory for fields"},
    {"DIAGNOSTICS", "Unable to read field description"},
    // standard error: the driver, the output and the start-up
    {"DIAGNOSTICS", "Table path too long, skipped: argument"},
    {"DIAGNOSTICS", "path is the output file, skipped"},
    {"DIAGNOSTICS", "Unable to write output file name: reason"},
    {"DIAGNOSTICS", "Unable to replace output file name: reason"},
    {"DIAGNOSTICS", "Unable to remove path: reason"},
    {"DIAGNOSTICS", "SCHEMAKR stopped: name is unchanged"},
    {"DIAGNOSTICS", "Not enough memory: name is unchanged"},
    {"DIAGNOSTICS", "Unable to read directory dir: reason"},
    {"DIAGNOSTICS", "Writing name in place: reason"},
    {"DIAGNOSTICS", "Unable to create output file name: reason"},
    {"DIAGNOSTICS", "name is incomplete"},
    {"DIAGNOSTICS", "Unable to write to standard output: reason"},
    {"DIAGNOSTICS", "run-time error R6008"},
    {"DIAGNOSTICS", "- not enough space for arguments"},
};
const int exit_statuses[] = {0, 1, 255};

}  // namespace

TEST(ManualPage, RendersWithoutWarnings) {
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  const PipedRun run = run_piped(groff, {"groff", "-man", "-ww", "-z", page}, "");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ("", run.err);
  const PipedRun text = render();
  EXPECT_EQ("", text.err);
  EXPECT_NE(std::string::npos, text.out.find("schemakr " SCHEMAKR_VERSION));
}

TEST(ManualPage, ShowsEveryMessageOnALineOfItsOwn) {
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  const std::vector<std::string> lines = split_lines(render().out);
  for (const Message& message : messages) {
    SCOPED_TRACE(message.section + ": " + message.text);
    const std::vector<std::string> body = section(lines, message.section);
    ASSERT_FALSE(body.empty());
    bool found = false;
    for (const std::string& line : body) found = found || trimmed(line) == trimmed(message.text);
    EXPECT_TRUE(found);
  }
}

TEST(ManualPage, ListsEveryExitStatus) {
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  const std::vector<std::string> body = section(split_lines(render().out), "EXIT STATUS");
  ASSERT_FALSE(body.empty());
  for (const int status : exit_statuses) {
    SCOPED_TRACE(status);
    // A tagged paragraph: the status, then at least two blanks or the end.
    const std::string tag = std::to_string(status);
    bool found = false;
    for (const std::string& line : body) {
      const std::string text = trimmed(line);
      found = found || text == tag || text.starts_with(tag + "  ");
    }
    EXPECT_TRUE(found);
  }
}
