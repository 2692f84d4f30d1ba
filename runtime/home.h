#pragma once
// The user's home directory as the runtime layer uses it for its resource
// files and logs: HOME when set and non-empty, else the home directory of
// the user's password entry, else the empty text.  Trailing slashes are
// removed (a lone "/" is kept).  Files are never looked for in the working
// directory when there is no home directory.

#include <string>

std::string ORNU_home_directory(void);
