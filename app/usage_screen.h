// The screen shown when no table is named.
#pragma once

#include <string_view>

inline constexpr std::string_view usage_screen =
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
    "\n"
    "\t     Full manual: man schemakr. The README, in the sources or\n"
    "\tin share/doc/schemakr, sums up every message and exit status.\n"
    "\n"
    "\t            The SCHEMAKR project\n"
    "\t     Free software under the MIT licence.\n";
