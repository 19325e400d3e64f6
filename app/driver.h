// The whole interactive run, from the argument list to the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/table_file.h"

/// Runs the program over `arguments` (slot 0 first) and returns the exit
/// status: 0 after a completed run, also when tables were skipped; 1 after the
/// usage screen, when no output file could be had, or when writing it or
/// standard output failed (each failure then named in one line on standard
/// error). `directories` holds the directories that the start-up has already
/// listed.
int run_program(const std::vector<std::string>& arguments, const Host& host, TableFileIndex directories = {});

/// "MM/DD/YY" for `date`.
std::string format_date(const Date& date);
