// Surfaces that need no file of their own (the sphere test of loaded
// surfaces stands with the surface metadata, formats/surface_metadata.h).
//
// Predefined names are words joined by ':' in any order: "ldN" (icosahedron
// of linear depth N, 0..1000) or "rdN" (recursive depth N, 0..100), the
// template brains "TT_N27" and "MNI_N27", a side ("l", "lh", "left", "r",
// "rh", "right", "lr", "both", "rl"; any case) and the name of one surface
// of the template.
//
//   int depth = -1;
//   PLIV_is_predefined_SO_name("ld20", &depth, nullptr, nullptr, nullptr);  // 1, depth 20
#pragma once

#include <string>

#include "surface/loading/surface_list_file.h"
#include "surface/objects/surface_object.h"

// Result codes of PLIV_is_predefined_SO_name.
enum {
  PLIV_PREDEF_NONE = 0,        // not predefined, or resolution failed
  PLIV_PREDEF_LINEAR_ICO = 1,  // "ldN"
  PLIV_PREDEF_BINARY_ICO = 2,  // "rdN"
  PLIV_PREDEF_TEMPLATE_SPEC = 3,
  PLIV_PREDEF_TEMPLATE_SURF = 4
};

// unique_coord_file (surface_list_selection.h) as a new text the caller
// frees: the file of the one surface of spec whose file name contains
// word, or an empty text (after its messages) when none or several do.
char *PLIV_UniqueSpecSurfFile(const PLIV_SurfSpecFile *spec, const char *word);

// The code of a predefined name (table above).  depth (or null) gets -1,
// or the accepted depth when no template is named.  specfile, svname and
// surfname are each null or the address of a null pointer; on a non-zero
// result for a template they receive new texts (the caller frees them):
// the .spec file found, the surface volume (null when none was
// found) and, for code 4, the surface's file.  0 after a message when an
// output already holds a text or a template cannot be resolved; nothing is
// handed out then.
int PLIV_is_predefined_SO_name(const char *name, int *depth, char **specfile, char **svname, char **surfname);

// Why a name that looks like a predefined sphere names none: for the first
// ':'-separated word that starts with "ld" or "rd" but is not an accepted
// depth word (longer than 5 characters, or a depth out of range, "ld1000",
// "ld-5", "rd2000"), a sentence naming the word and the accepted depths;
// empty when there is no such word.
std::string PLIV_predefined_name_problem(const char *name);
