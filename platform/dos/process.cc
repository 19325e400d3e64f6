// The start-up's view of a DOS program: the command tail and the program's
// path from the program segment prefix and the environment, the standard
// handles, and the end for lack of memory. (The run ends, 4Ch, in stops.cc,
// which puts DOS's handlers back.)
#include "platform/process.h"
#include "platform/name_bytes.h"

#include "platform/dos/dos.h"

// Set by the start-up code before anything runs.
extern "C" {
std::uint16_t schemakr_psp_segment = 0;
}

std::string running_program_path(const char* fallback) {
  // From 3.0 on, the environment's strings (each ended by a zero byte, the
  // last by a second one) are followed by a count word and the program's
  // full path.
  const std::uint16_t environment = dos::far_word(schemakr_psp_segment, 0x2C);
  if (environment != 0 && dos::version_3_or_later()) {
    std::uint16_t at = 0;
    // 32 KiB is the most an environment holds.
    while (at < 0x8000 && !(dos::far_byte(environment, at) == 0 && dos::far_byte(environment, at + 1) == 0)) ++at;
    if (at < 0x8000) {
      at += 4;  // the two zero bytes and the count
      std::string path;
      for (unsigned char c; path.size() < 128 && (c = dos::far_byte(environment, at)) != 0; ++at)
        path.push_back(static_cast<char>(c));
      if (!path.empty()) return path;
    }
  }
  return fallback == nullptr ? "" : fallback;
}

std::optional<std::string> raw_command_tail() {
  // The tail stands at 81h, ended by a carriage return; a zero byte ends it
  // too. Its length byte at 80h is not trusted.
  std::string tail;
  for (std::uint16_t at = 0x81; at < 0x100; ++at) {
    const unsigned char c = dos::far_byte(schemakr_psp_segment, at);
    if (c == '\r' || c == 0) break;
    tail.push_back(static_cast<char>(c));
  }
  return tail;
}

void open_missing_standard_streams() {
  // A handle that is not open gets the null device; DOS gives the lowest
  // free handle, which is the one missing when those below it are open.
  for (int handle = 0; handle <= 2; ++handle) {
    unsigned info;
    if (dos::device_information(handle, info)) continue;
    int error;
    const int opened = dos::open_handle("NUL", handle == 0 ? 0 : 1, error);
    if (opened < 0 || opened == handle) continue;
    // Another handle came: put it where the missing one belongs (46h).
    dos::call({.ax = 0x4600, .bx = static_cast<std::uint32_t>(opened), .cx = static_cast<std::uint32_t>(handle)});
    dos::close_handle(opened);
  }
}

void write_error_handle(std::string_view text) {
  int error;
  while (!text.empty()) {
    const long written = dos::write_handle(2, text.data(), text.size(), error);
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The module's buffer (4 KiB), the screen copy of a group, the table path and
// the messages: what the run takes from the heap after the list is made.
const std::size_t memory_for_the_run = 12 * 1024;

// DOS commands answer /? with their usage; --version is no DOS habit.
const InformationRequests information_requests = {.version = false, .slash_question = true};

// The program holds DOS names as single bytes.
bool is_lead_byte(unsigned char) { return false; }

#ifdef SCHEMAKR_TEST_SEAMS
namespace {

// The test's plan from the environment: SKSEAM=K3 is the third key.
char seam_kind = 0;
long seam_count = 0;
bool seam_read = false;

void read_seam_plan() {
  seam_read = true;
  const std::uint16_t environment = dos::far_word(schemakr_psp_segment, 0x2C);
  if (environment == 0) return;
  static const char key[] = "SKSEAM=";
  for (std::uint16_t at = 0; at < 0x8000 && dos::far_byte(environment, at) != 0;) {
    std::uint16_t i = 0;
    while (key[i] != '\0' && dos::far_byte(environment, at + i) == key[i]) ++i;
    if (key[i] == '\0') {
      at += i;
      seam_kind = static_cast<char>(dos::far_byte(environment, at++));
      for (unsigned char c; (c = dos::far_byte(environment, at)) >= '0' && c <= '9'; ++at)
        seam_count = seam_count * 10 + (c - '0');
      return;
    }
    while (dos::far_byte(environment, at) != 0) ++at;
    ++at;
  }
}

}  // namespace

bool dos::test_seam(char kind) {
  if (!seam_read) read_seam_plan();
  return kind == seam_kind && --seam_count == 0;
}
#endif
