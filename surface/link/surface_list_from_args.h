// Specification records from the shared surface options: the surfaces and
// displayable objects named on the command line become one record, and
// each -spec file one more, narrowed by the -surf_ selectors.
#pragma once

#include "surface/link/surface_io_args.h"
#include "surface/loading/surface_list_file.h"

// Builds the records from a parse record of PLIV_Parse_IO_Args: first the
// command-line record (SpecFilePath "./", SpecFileName
// "FromCommandLine.spec"; states "iS_0", "iS_1", ... or "iS" with
// -onestate, group "DefGroup", LocalDomainParent "SAME") when the command
// line named surfaces or objects, then one record per surface list file.  Returns
// a new array of *N_Spec records; the caller releases each record with
// PLIV_FreeSpecFields and then the array with free.  On failure (a missing
// surface file while ps->check_files is on, a name too long for the
// record, too many surfaces or objects, a surface list file that cannot be read,
// selectors with several surface list files or naming no unique surface) it
// reports, releases what it built and returns null with *N_Spec 0; nothing
// at all to build also gives null and 0.  ps stays the caller's.
PLIV_SurfSpecFile *PLIV_IO_args_2_spec(const PLIV_GenericArgParse *ps, int *N_Spec);

// Prints the parse record on standard error, for debugging ("NULL ps" for
// null).
void PLIV_Show_IO_args(const PLIV_GenericArgParse *ps);
