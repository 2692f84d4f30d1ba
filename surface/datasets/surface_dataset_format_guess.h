// Surface-dataset file names: the file form told by a name's extension,
// the extension of each form, stripping a dataset extension, the output
// form texts of the surface programs and output file names.
//
// Format codes are those of surface/datasets/file_format_codes.h.  Extensions are
// compared exactly (case-sensitive) at the end of the file part of a name;
// the directory and any selectors play no part.
#pragma once

#include "surface/datasets/file_format_codes.h"

// The form of `name` by its extension; when that gives 0 and `fallback`
// differs from the name tried, the form of `fallback` (a null name is
// guessed from the fall-back alone).  0 when nothing can be told.  Silent.
int PLIV_GuessFormatFromExtension(const char *name, const char *fallback);
// The form of one name by its extension; 0 for null or unknown.  Silent.
int PLIV_GuessFormatFromExtension_core(const char *name);

// The dataset extension of a form (".zarl.dset", ".1D.dset", ".dx.dset",
// ".gii.dset"); "" for codes without one.  Static text, never freed.
const char *PLIV_ExtensionOfDsetFormat(PLIV_DSET_FORMAT form);
// The extension a written file of form `form` gets: as above, except that
// the pure 1-D forms (5, 7) also get ".1D.dset" and a GIFTI name that
// already ends in ".gii" keeps ".gii".  Static text.
const char *PLIV_WrittenDsetExtension(PLIV_DSET_FORMAT form, const char *name);

// A new copy of `name` without its dataset extension; with *form 0 the
// extension removed sets *form (3 markup, 4 1-D, 16 GIFTI, 6 OpenDX; 0 when
// none came off).  Null after "NULL Name" (null name) or a logged "Bad
// format specification" (code outside 0..19, *form unchanged).  Caller frees.
char *PLIV_RemoveDsetExtension_eng(const char *name, PLIV_DSET_FORMAT *form);
// The same with the code by value, then printing and emptying the work log.
char *PLIV_RemoveDsetExtension_s(const char *name, PLIV_DSET_FORMAT form);
char *PLIV_RemoveDsetExtension_ns(const char *name, PLIV_DSET_FORMAT form);

// The format code of an output form text ("1d", "1dp", "zarl_asc...",
// "gii_b64gz", ...); -1 for null or unknown.  Case-sensitive (callers lower
// the letters first), except the encoding words of the GIFTI forms.
int PLIV_FormatFromFormString(const char *arg);

// The output file name for `prefix` in form *form (0 or null form: guessed
// from the prefix, then from `inname`, else markup), with `pre` put before
// and `app` after the file's prefix (either may be null) and the form's
// extension (PLIV_ExtensionOfDsetFormat; none for the pure 1-D forms).
// *exists (when given) receives 1 when that is an existing regular file;
// *form (when given) the form used.  New text the caller frees; null for a
// null prefix.
char *PLIV_OutputDsetFileStatus(const char *prefix, const char *inname, PLIV_DSET_FORMAT *form, const char *pre,
                                const char *app, int *exists);
