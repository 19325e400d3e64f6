// Every byte of the generated Clipper module: the header comment, one block
// per table, the trailer, and their copy on the screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dbf/table_structure.h"
#include "platform/output_file.h"

/// Where the module goes: the open module file, and with `echo` set also the
/// screen, group by group, each group after the same group went to the file.
struct OutputChannel {
  ModuleFile module_file;
  bool echo = false;
  std::function<void(std::string_view)> screen;
};

/// The header comment: 8 lines.
void write_script_header(OutputChannel& channel, std::string_view program_name, std::string_view date_text);

/// One table's block: 13 lines, plus 3 per field.
void write_table_block(OutputChannel& channel, std::string_view table_name, const TableStructure& structure);

/// The trailer: 6 lines. Closes the module file before the trailer's screen
/// copy. False when any write to the module file or its close failed.
bool finish_script(OutputChannel& channel, std::string_view program_name);
