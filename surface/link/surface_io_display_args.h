// The colour-map, mask, dataset and displayable-object options of the
// shared surface option parser (PLIV_Parse_IO_Args), and the help text of
// every option family a program accepts.
//
//   char *h = PLIV_help_IO_Args(ps);  fputs(h, stdout);  free(h);
//
// The handlers run inside the parse loop: each marks its option word and
// values consumed in ps->arg_consumed and leaves *k on the last argument it
// used.  A bad option stops the program (exit status 1) after its message.
#pragma once

#include "surface/link/surface_io_args.h"

// Handles argv[*k] when it is an option of a family on in ps: "-cmap",
// "-cmapfile", "-cmapdb" (colour maps), "-n_mask", "-cmask", "-c_mask",
// "-b_mask" (masks), "-input" (datasets), "-tract", "-gdset", "-vol",
// "-cdset", "-mask" (displayable objects).  True when it took the
// argument.  A -cmapfile needs a readable 1-D colour-map file; this build
// has no colour-map reader and stops with "Could not load colormap %s.".
bool PLIV_Parse_Display_IO_Arg(PLIV_GenericArgParse *ps, int argc, char *argv[], int *k);

// A new text (caller frees) with the help of the families whose flags are
// on in ps, in a fixed order: displayable objects, input surfaces, parent
// surfaces, typed surfaces, surface volume, surface list file, surface list selectors,
// output surfaces, datasets, masks, colour maps, viewer link.  Every flag
// off gives an empty text; null for a null record.
char *PLIV_help_IO_Args(const PLIV_GenericArgParse *ps);
