// The screen shown when no table is named.
#pragma once

#include <string>
#include <string_view>

#include "platform/manual.h"

// Holds the usage text as two constant pieces and joins them, on request, around manual_note, so
// only that middle part depends on the host. Backslashes are doubled in the source: C:\\> reaches
// the screen as C:\>.
inline constexpr std::string_view usage_screen_head =
    "\n"
    "\tSCHEMAKR (c) 2026 the SCHEMAKR project\n"
    "\tUsage: schemakr filename(s)\n"
    "\tWildcards for filename(s) are acceptable.\n"
    "\tie. C:\\>schemakr *.dbf\n"
    "\tSCHEMAKR will prompt you for the output filename.\n"
    "\n"
    "\tSCHEMAKR generates a CLIPPER .prg module for 'CREATE'ing the\n"
    "\tdatabase files used by your program(s). SCHEMAKR will read the\n"
    "\tdatabase(s) that you specify on the command line, and then\n"
    "\tgenerate the code needed to create these files from within\n"
    "\ta CLIPPER program. SCHEMAKR creates the output file in the \n"
    "\tcurrent directory by default, though any Path/file can be \n"
    "\tspecified.\n"
    "\n"
    "\t     Examples:\n"
    "\tC:\\>schemakr c:\\clipper\\workarea\\*.dbf\n"
    "\tC:\\>schemakr customer.dbf\n"
    "\n";

// Behind the head, the host's lines that name its manual, then these.
inline constexpr std::string_view usage_screen_foot =
    "\n"
    "\t            The SCHEMAKR project\n"
    "\t     Free software under the MIT licence.\n";

/// The whole screen.
inline std::string usage_screen() {
  // Each call builds a new string. The foot opens with a line feed, which ends the note's last
  // line, or leaves a blank line when the note already ends in one.
  return std::string(usage_screen_head).append(manual_note).append(usage_screen_foot);
}
