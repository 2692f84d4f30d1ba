/*
 * Tells an object's kind from the cheapest evidence first: markup in the argument itself, then the
 * file name's extension, and only then the start of the file's content. The first two tests return
 * before anything is opened, so markup text is not taken for a path and a tract name gets its kind
 * even if no such file exists.
 */
#include "surface/objects/object_file_kinds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"

namespace {

// The leading # is part of the match, which keeps "#segments" from being found inside
// "#node-based_segments". A head holding both "#mask" and "nido_head" gives MASK_type, as
// "nido_head" is tried last.
struct KindKeyword {
  const char *keyword;
  int kind;
};

// Searched in this order; the first keyword found decides.
constexpr KindKeyword kKeywords[] = {
    {"#spheres", SP_type},
    {"#node-based_spheres", NBSP_type},
    {"#segments", LS_type},
    {"#directions", DIR_type},
    {"#oriented_directions", ONDIR_type},
    {"#oriented_segments", OLS_type},
    {"#node-based_segments", NBLS_type},
    {"#points", PNT_type},
    {"#node-based_oriented_segments", NBOLS_type},
    {"#node-based_vectors", NBV_type},
    {"#node-based_ball-vectors", ONBV_type},
    {"#planes", PL_type},
    {"#node_based_text", NBT_type},
    {"#dicom_based_text", DBT_type},
    {"#screen_based_text", SBT_type},
    {"#mask", MASK_type},
    {"#pliv_dset", ANY_DSET_type},
    {"#pliv_md_dset", MD_DSET_type},
    {"nido_head", NIDO_type},
};

}  // namespace

int PLIV_Guess_DO_Type(const char *name) {
  static const char FuncName[] = "PLIV_Guess_DO_Type";
  if (name == nullptr) {
    PLIV_SL_Warn("Query with null file name");
    return not_DO;
  }
  if (strstr(name, "<nido_head") != nullptr) return NIDO_type;
  if (PLIV_isExtension(name, ".zarl.tract")) return TRACT_type;

  FILE *fp = fopen(name, "r");
  if (fp == nullptr) {
    char text[1023];
    snprintf(text, sizeof text, "Could not open file %s for reading.\ncwd is set to: %s\n", name,
             PLIV_object_upcalls().working_directory());
    PLIV_SLP_Err("%s", text);
    return not_DO;
  }
  // One byte more than is read, for the terminator strstr needs; a shorter file ends at head[n]. A
  // keyword that runs past the 100th byte is not found.
  char head[101];
  const size_t n = fread(head, 1, 100, fp);
  fclose(fp);
  head[n] = '\0';
  for (const KindKeyword &k : kKeywords)
    if (strstr(head, k.keyword) != nullptr) return k.kind;
  if (strchr(head, '<') != nullptr || strchr(head, '>') != nullptr)
    PLIV_S_Warn("Bad format likely in zarl file %s.\nCould not find element '<nido_head'\n", name);
  return not_DO;
}
