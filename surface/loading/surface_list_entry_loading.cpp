/*
 * Turns one entry of a surface list into a loaded surface object. The entry's type and format
 * words select a row of the file type table, the loading engine reads the file or the coordinate
 * and topology pair, and the entry's attributes are then copied over what the reader set.
 * PLIV_Load_Spec_Surf builds on the unregistered variant by offering the result to the object
 * registry, and the metrics variant builds on that by adding the edge list and member faces.
 * Ownership depends on the registration, which callers can test with PLIV_SO_is_registered.
 */
#include "surface/loading/surface_list_entry_loading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/surface_file_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/formats/surface_metadata.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_metrics.h"

namespace {

// Messages carry this name even when the unregistered variant was called directly.
const char kLoader[] = "PLIV_Load_Spec_Surf";

bool has(const char *text, const char *word) { return PLIV_iswordin(text, word) == 1; }

// A copy of a surface list text, null for an empty one.
char *copy_unless_empty(const char *s) { return s && s[0] ? PLIV_copy_string(s) : nullptr; }

// Frees the old text and takes ownership of value, which must be a heap text of its own or null
// and must not point into the old one.
void replace_text(char **field, char *value) {
  std::free(*field);
  *field = value;
}

// Loader type and format from the entry's words; false after a message.
struct Choice {
  int type = PLIV_TYPE_NOT_SPECIFIED;
  int format = PLIV_FORMAT_NOT_SPECIFIED;
  bool two_files = false;
  bool takes_param_file = false;
};

// Searches the type table in order of spec_rank, so when the type text matches several type names
// the lowest rank decides. Ranks start at 1, hence a row of rank 0 is never chosen from an entry.
// The choice is partly filled before the refusals, so *c is meaningful only when true is returned.
bool choose_reader(const PLIV_SurfSpecFile *spec, int i, const char *vp_name, Choice *c) {
  const char *tp = spec->Type[i];
  const char *ff = spec->Format[i];
  const bool ascii = has(ff, "ASCII");
  // The rows by their rank in the entry's type text.
  for (int rank = 1; rank < PLIV_N_SO_FILE_TYPE; ++rank) {
    for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
      if (t.spec_rank != rank || !has(tp, t.name)) continue;
      c->type = t.code;
      c->format = t.spec_format;
      c->two_files = t.two_files();
      c->takes_param_file = t.takes_param_file;
      if (t.spec_volume_parent_refusal && vp_name) {
        std::fprintf(stderr, "Error %s: %s\n", kLoader, t.spec_volume_parent_refusal);
        return false;
      }
      if (t.spec_ascii_only && !ascii) {
        std::fprintf(stderr, "Error %s: %s\n", kLoader, t.spec_ascii_only);
        return false;
      }
      if (t.spec_format == PLIV_FORMAT_BY_WORD) {
        // ASCII is tested first and wins if both words are present; BINARY means big-endian here.
        if (ascii) {
          c->format = PLIV_ASCII;
        } else if (has(ff, "BINARY")) {
          c->format = PLIV_BINARY_BE;
        } else {
          std::fprintf(stderr, "Error %s: could not load SO\n", kLoader);
          return false;
        }
      }
      return true;
    }
  }
  std::fprintf(stderr, "Error %s: Unknown SurfaceFormat %s.\n(Format syntax is case sensitive)\n", kLoader, tp);
  return false;
}

// The entry's attributes into a freshly loaded surface; false (SO kept for
// the caller to release) when a copy cannot be made.
bool take_attributes(PLIV_SurfSpecFile *spec, int i, PLIV_SurfaceObject *SO) {
  replace_text(&SO->Group, PLIV_copy_string(spec->Group[i]));
  replace_text(&SO->State, PLIV_copy_string(spec->State[i]));
  char *label = copy_unless_empty(spec->SurfaceLabel[i]);
  // The label falls back in steps: the entry's own label, the surface's file name without path,
  // then a fixed text, so that a null label below means that even the last copy failed.
  if (!label) label = PLIV_SurfaceFileName(SO, false);
  if (!label) label = PLIV_copy_string("Who_Am_I");
  replace_text(&SO->Label, label);
  // A value of -1 marks the sphere test as not done yet; a result the reader has already set is
  // kept.
  if (SO->isSphere == -1) (void)PLIV_SetSphereParams(SO, -0.1f);
  // Only these three texts must exist. The related identifiers below may be null, since an empty
  // entry text becomes null on purpose.
  if (!SO->Group || !SO->State || !SO->Label) {
    std::fprintf(stderr, "Error %s: Error allocating lameness.\n", kLoader);
    return false;
  }
  SO->EmbedDim = spec->EmbedDim[i];
  // Only the first letter counts and case matters: "L" and "Left" give the left side, while "left"
  // goes to the guess like an empty text.
  switch (spec->Hemisphere[i][0]) {
    case 'B': SO->Side = PLIV_LR; break;
    case 'L': SO->Side = PLIV_LEFT; break;
    case 'R': SO->Side = PLIV_RIGHT; break;
    default: SO->Side = PLIV_GuessSide(SO); break;
  }
  // An empty entry text also clears whatever the reader had stored in these four fields.
  replace_text(&SO->OriginatorID, copy_unless_empty(spec->OriginatorID[i]));
  replace_text(&SO->DomainGrandParentID, copy_unless_empty(spec->DomainGrandParentID[i]));
  replace_text(&SO->LocalCurvatureParent, copy_unless_empty(spec->LocalCurvatureParent[i]));
  replace_text(&SO->LocalDomainParent, copy_unless_empty(spec->LocalDomainParent[i]));
  // The guess is written back into the record, so a later load of the same entry finds it filled
  // in and does not guess again. This is why spec is not const.
  if (spec->AnatCorrect[i][0] == '\0') {
    const char guess = PLIV_GuessAnatCorrect(SO);
    spec->AnatCorrect[i][0] = guess;
    spec->AnatCorrect[i][1] = '\0';
  }
  SO->AnatCorrect = spec->AnatCorrect[i][0] == 'Y' ? 1 : 0;
  if (spec->SpecFilePath && spec->SpecFilePath[0])
    replace_text(&SO->SpecFile.Path, PLIV_copy_string(spec->SpecFilePath));
  if (spec->SpecFileName && spec->SpecFileName[0])
    replace_text(&SO->SpecFile.FileName, PLIV_copy_string(spec->SpecFileName));
  return true;
}

}  // namespace

bool PLIV_SO_is_registered(const PLIV_SurfaceObject *SO) {
  const PLIV_ObjectRegistry &r = PLIV_object_registry();
  if (!SO || !SO->idcode_str) return false;
  int *N_dov = nullptr;
  PLIV_DO *dov = r.common(&N_dov);
  // The comparison is by address, not by identity code: a second copy of a registered surface has
  // the same code but yields false, which tells its holder that the copy is still theirs to free.
  return N_dov && r.find_surface(dov, *N_dov, SO->idcode_str) == SO;
}

PLIV_SurfaceObject *PLIV_Load_Spec_Surf_unregistered(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug) {
  if (spec == nullptr || i < 0 || i >= spec->N_Surfs) {
    std::fprintf(stderr, "Error %s: No surface %d in the specification.\n", kLoader, i);
    return nullptr;
  }
  Choice c;
  if (!choose_reader(spec, i, vp_name, &c)) return nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  // Types with two files take their names from CoordFile and TopoFile, and the parameter file is
  // passed only for types that use one. If the name record cannot be made, SO stays null and the
  // common failure message below applies.
  if (c.two_files) {
    PLIV_CoordTopoNames *names = PLIV_New_SurfFileNames(spec->CoordFile[i], spec->TopoFile[i],
                                                        c.takes_param_file ? spec->SureFitVolParam[i] : nullptr);
    if (names) SO = PLIV_Load_Surface_Object_eng(names, c.type, c.format, vp_name, debug);
    std::free(names);
  } else {
    // (a type that refuses a volume parent has been refused one above)
    SO = PLIV_Load_Surface_Object_eng(spec->SurfFileName[i], c.type, c.format, vp_name, debug);
  }
  if (SO == nullptr) {
    std::fprintf(stderr, "Error %s: could not load SO\n", kLoader);
    return nullptr;
  }
  if (!take_attributes(spec, i, SO)) {
    // The surface is not in any vector yet, so it is released here when its attributes cannot be
    // copied.
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  return SO;
}

// A non-null result is not proof of registration: without a vector, with the same identity already
// present, or after a refusal by the registry, the surface is returned and belongs to the caller.
PLIV_SurfaceObject *PLIV_Load_Spec_Surf(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug) {
  PLIV_SurfaceObject *SO = PLIV_Load_Spec_Surf_unregistered(spec, i, vp_name, debug);
  const PLIV_ObjectRegistry &r = PLIV_object_registry();
  if (SO == nullptr) return SO;
  int *N_dov = nullptr;
  PLIV_DO *dov = r.common(&N_dov);
  if (N_dov == nullptr) return SO;
  // A surface of the same identity already in the vector stays the
  // registered one; this copy stays with the caller.
  if (r.find_surface(dov, *N_dov, SO->idcode_str)) return SO;
  if (!r.add(dov, N_dov, SO, SO->do_type, 2))
    std::fprintf(stderr, "Error %s: Failed to register surface %s; it stays with the caller.\n", kLoader, SO->Label);
  return SO;
}

PLIV_SurfaceObject *PLIV_Load_Spec_Surf_with_Metrics(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug) {
  static const char FuncName[] = {"PLIV_Load_Spec_Surf_with_Metrics"};
  if (spec == nullptr) return nullptr;
  PLIV_SurfaceObject *SO = PLIV_Load_Spec_Surf(spec, i, vp_name, debug);
  if (SO == nullptr) {
    // The index may itself be the reason for the failure, so it is checked before the entry's
    // arrays are read for the message.
    const bool in_range = i >= 0 && i < spec->N_Surfs;
    const char *name = in_range && spec->SurfFileName[i][0] ? spec->SurfFileName[i]
                       : in_range && spec->CoordFile[i][0]  ? spec->CoordFile[i]
                                                            : "NULL??";
    PLR_Err("Failed to find surface %s %s.\n", name, in_range ? spec->TopoFile[i] : "");
    return nullptr;
  }
  // Each metric is computed only if the reader left it out. The results are dropped, so the
  // surface is returned even when a computation fails, and code that depends on EL or MF must test
  // them.
  if (!SO->EL) (void)PLIV_Mensoral_eng(SO, "EdgeList", nullptr, debug, PLIV_Mensoral_dset_list());
  if (!SO->MF) (void)PLIV_Mensoral_eng(SO, "MemberFace", nullptr, debug, PLIV_Mensoral_dset_list());
  return SO;
}
