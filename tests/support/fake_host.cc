/*
 * Builds a Host as a set of lambdas over one FakeHost record. Line and key reads advance the same
 * read_at, so typed text is used up in the order the program asks. Writes and echoed keys collect
 * in the record for the test to inspect.
 */
#include "tests/support/fake_host.h"

#include <algorithm>
#include <cerrno>

Host FakeHost::host() {
  Host h;
  h.read_line = [this](std::size_t max_length) -> std::optional<ReplyLine> {
    if (read_at >= typed.size()) return std::nullopt;
    const std::size_t end = typed.find('\n', read_at);
    std::string line = typed.substr(read_at, end == std::string::npos ? std::string::npos : end - read_at);
    read_at = end == std::string::npos ? typed.size() : end + 1;
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    // Only the bytes before a zero byte count, as for the real reader.
    if (line.substr(0, line.find('\0')).size() > max_length) return ReplyLine{"", true};
    return ReplyLine{line, false};
  };
  h.read_key = [this](bool echo) {
    if (read_at >= typed.size()) return end_of_input;
    const unsigned char key = static_cast<unsigned char>(typed[read_at++]);
    if (echo && key >= 0x20 && key != 0x7F) screen += static_cast<char>(key);
    return static_cast<int>(key);
  };
  h.write_out = [this](std::string_view text) {
    if (screen.size() + text.size() <= screen_room) {
      screen += text;
      return;
    }
    // With room for 10 bytes and 8 shown, a text of 5 adds its first 2. Echoed keys skip the room
    // check, so screen may already be past it; min then makes the length 0.
    screen += text.substr(0, screen_room - std::min(screen_room, screen.size()));
    screen_room = screen.size();
    if (output_error == 0) output_error = EPIPE;
  };
  h.write_err = [this](std::string_view text) { errors += text; };
  h.today = [this] {
    ++dates_taken;
    return date;
  };
  h.system_version = [this] { return version; };
  h.output_error = [this] { return output_error; };
  h.max_path_length = max_path_length;
  return h;
}
