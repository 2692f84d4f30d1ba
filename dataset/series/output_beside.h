// Output files written beside their final name and renamed into place.
#pragma once

#include <cstdio>
#include <string>

// Opens a new temporary file beside final_name for writing (created
// exclusively, owner only, registered for removal on a fatal signal) and
// gives its name in tmp.  Null with errno set when none could be made.
FILE *THD_open_output_beside(const std::string &final_name, std::string &tmp);
// Closes fp; when ok and the close succeeded, renames tmp over final_name,
// else removes tmp.  True when the file stands under its final name.
bool THD_close_output_beside(FILE *fp, const std::string &tmp, const std::string &final_name, bool ok);
