// The whole interactive run, from the argument list to the exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/process.h"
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

/// What the one argument of a list that holds nothing else asks for, as
/// typed (unquoted, before any pattern is expanded), when `requests` lets
/// this host answer it: `--help`, and `/?`, the usage screen; `--version` the
/// version line. Any other argument, `./--help` among them, names a table, as
/// does every argument of a longer list (`--help CUSTOMER`).
enum class InformationRequest { none, usage, version };
InformationRequest information_request(std::string_view only_argument, const InformationRequests& requests);

/// Answers `request` on standard output and returns the exit status: 0, or 1
/// when standard output could not be written (told on standard error).
int answer_information_request(InformationRequest request, const Host& host);
