// A one-record surface list for surfaces that another program
// sent over a link: they are in memory, so no file is checked.  The link
// registers the record's group and states with the viewers.
#pragma once

#include "surface/loading/surface_list_file.h"
#include "surface/objects/surface_object.h"

// Builds the surface-list record of the n surfaces SOv[0..n-1] through
// PLIV_IO_args_2_spec: each is an input surface named by its label (or
// "s_<j>\n" without one), with its state and group when it has them, of
// type and format not specified.  Returns the new array of *N_Spec records
// (release each with PLIV_FreeSpecFields, then the array with free), or
// null with *N_Spec 0.  A count other than 1 is reported ("Expecting one
// spec struct here!") and the array returned all the same.
PLIV_SurfSpecFile *PLIV_SOGroup_2_Spec(PLIV_SurfaceObject **SOv, int n, int *N_Spec);
