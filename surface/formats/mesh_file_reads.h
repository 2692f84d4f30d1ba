// The whole of a mesh file in memory, for the readers that parse text or
// bytes in one piece (FreeSurfer surfaces, curvatures and annotations, STL,
// OBJ, BrainVoyager, SureFit).
#pragma once

#include <string>

// Reads every byte of the regular file name into text.  False after an
// error from FuncName naming the file and the reason (a directory, a
// device such as /dev/zero, a FIFO, a missing or unreadable file, a file
// over 2 GiB).  With failure_text, the error gives that text first (a
// reader's own open-failure message), then the file and the reason.
bool PLIV_read_mesh_file(const char *FuncName, const char *name, std::string &text, const char *failure_text = nullptr);
