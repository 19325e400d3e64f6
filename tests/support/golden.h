// Whole generated texts that more than one test pins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dbf_bytes.h"

/// The module for MAKEDBFS.PRG and the single table CUSTOMER.DBF (CUSTNO N 6 0,
/// NAME C 30 0, BALANCE N 10 2), dated `date_text`: 36 lines, CR LF each.
std::string worked_example_module(std::string_view date_text);

/// The block of one table whose name and field names and types need no
/// quoting: 13 lines plus 3 per field, CR LF each.
std::string plain_table_block(std::string_view table_name, const std::vector<TestField>& fields);

/// True when `text` is a whole module of the run that made `reference`:
/// its header and trailer, and between them some of its blocks, in order.
/// A table that could not be read leaves its block out; nothing else may
/// differ.
bool whole_module_of(const std::string& text, const std::string& reference);
