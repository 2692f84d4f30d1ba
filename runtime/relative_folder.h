// The folder in which a relative file name was looked for, so that a
// refusal of a file that is not there can say where it looked.
#pragma once

#include <string>

// "" for a name that begins with '/' (or an empty one).  Otherwise the
// folder as an absolute path: `base` (a folder such as a table's, itself
// taken from the working folder when relative) or, when base is null, the
// working folder.
std::string THD_relative_folder(const char *name, const char *base);

// The line that a refusal of the file `name` (a `what`, such as
// "InputFile") adds: "\n       (a relative InputFile is taken from the
// working folder '/abs/dir')", or "the table's folder" when `base` (the
// table's folder) is given; "" for a name that begins with '/'.
std::string THD_relative_folder_line(const char *what, const char *name, const char *base);
