// Forced in front of every source of the DOS build. The program has no
// library to link against, so every template of the standard headers is
// instantiated where it is used instead of being declared extern.
#pragma once

#include <bits/c++config.h>

#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
