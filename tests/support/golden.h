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
