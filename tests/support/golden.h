// Whole generated texts that more than one test pins.
#pragma once

#include <string>
#include <string_view>

/// The module for MAKEDBFS.PRG and the single table CUSTOMER.DBF (CUSTNO N 6 0,
/// NAME C 30 0, BALANCE N 10 2), dated `date_text`: 36 lines, CR LF each.
std::string worked_example_module(std::string_view date_text);
