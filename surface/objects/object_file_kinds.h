// The displayable-object kind of a file the user names without saying
// what it holds: markup text ("<nido_head"), a tract network
// (".zarl.tract"), or a keyword within the first 100 characters of the
// file ("#spheres", "#node-based_segments", "#mask", "nido_head", ...).
#pragma once

// The kind code (surface/datasets/object_type_names.h) of the file or markup text;
// not_DO (0), after a warning or error, when it cannot be told (null
// argument, unreadable file, markup without "nido_head") and silently for
// a file without any keyword.
int PLIV_Guess_DO_Type(const char *name);
