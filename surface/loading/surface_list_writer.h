// Writing a PLIV_SurfSpecFile record as a surface list file that the reader
// (surface/loading/surface_list_reader.h) reads back into the same surfaces.
#pragma once

#include "surface/loading/surface_list_file.h"

// Writes the record to fname (".spec" added when missing); without a name
// (null or empty) to SpecFilePath + "/" + SpecFileName (".spec" added).
// prog_name (optional) goes into a first remark line, histnote (optional)
// into a "#History:" line.  File names are written relative to the output
// file's directory (absolute when they lie outside it), so that reading the
// written file names the same files.  An existing file is replaced only
// when overwriting is allowed (-overwrite, ORNU_DECONFLICT=OVERWRITE).  A
// record whose surfaces belong to different groups is refused before the
// file is opened.  True when the file was written; false after a message
// otherwise (nothing is written then).
bool PLIV_Write_SpecFile(const PLIV_SurfSpecFile *spec, const char *fname, const char *prog_name, const char *histnote);
