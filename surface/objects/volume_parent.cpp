/*
 * Collects into one record what a surface needs to know of the volume it came from: grid,
 * orientation, names, handedness and an alignment transform with its centres. PLIV_VolPar_Attr
 * opens a dataset by name, PLIV_VolParFromDset copies the values out, and PLIV_Free_VolPar
 * releases the record, also for surface objects, through a hook installed at program start. The
 * record keeps its own copies of texts and arrays, so it outlives the dataset. The remaining
 * functions report sizes by anatomical direction and print a record as text.
 */
#include "surface/objects/volume_parent.h"

#include <cstdlib>
#include <cstring>

#include "dataset/attributes.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/open_dataset.h"
#include "dataset/series/rotation_angles.h"
#include "runtime/text_buffer.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"

namespace {

// The surface object releases its volume parent through this module.
[[maybe_unused]] const bool g_releaser_installed = [] {
  // The variable exists only so that this runs during static initialisation. The current table is
  // copied, one member changed and the whole put back, which keeps hooks installed earlier. The
  // lambda drops the bool result, as the hook returns nothing.
  PLIV_ObjectUpcalls u = PLIV_object_upcalls();
  u.release.volpar = [](PLIV_VolPar *VP) { (void)PLIV_Free_VolPar(VP); };
  PLIV_install_object_upcalls(u);
  return true;
}();

// A copy of text in a buffer of its own length ("" for null); null only
// when memory runs out.
char *copy_or_empty(const char *text) {
  const char *s = text ? text : "";
  const size_t n = strlen(s);
  char *out = static_cast<char *>(malloc(n + 1));
  if (out) memcpy(out, s, n + 1);
  return out;
}

// n doubles set to zero, or null after the message naming the field.
double *zeros_for(const char *FuncName, const char *field, int n) {
  double *v = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
  if (!v) fprintf(stderr, "Error %s: Failed to allocate for VP->%s\n", FuncName, field);
  return v;
}

// Pairs the name of a matrix attribute with the kind stored in MATVEC_source when that attribute
// is chosen.
struct TransformAttr {
  const char *matrix;
  int kind;
};
// In the order they are looked up; the first one present wins.
constexpr TransformAttr kTransforms[] = {
    {"ROTATE_MATVEC_000000", PLIV_XFORM_ROTATE},           {"TAGALIGN_MATVEC", PLIV_XFORM_TAGALIGN},
    {"WARPDRIVE_MATVEC_INV_000000", PLIV_XFORM_WARPDRIVE}, {"ALLINEATE_MATVEC_S2B_000000", PLIV_XFORM_ALLINEATE},
    {"VOLREG_MATVEC_000000", PLIV_XFORM_VOLREG},
};

// The centre attribute `name` into a new 3-double field (null when absent).
double *read_centre(const char *FuncName, THD_DATABLOCK *dblk, const char *name, const char *field) {
  THD_ATR *atr = THD_find_float_atr(dblk, name);
  if (!atr) return nullptr;
  double *c = zeros_for(FuncName, field, 3);
  if (!c) return nullptr;
  // An attribute of another length is reported and the field is still returned, holding zeros. A
  // non-null centre therefore means that the attribute exists, not that its values were read.
  if (atr->nin == 3) {
    for (int i = 0; i < 3; ++i) c[i] = static_cast<double>(atr->fl[i]);
  } else {
    fprintf(stderr, "Error %s: %s does not have 3 elements.\n", FuncName, name);
  }
  return c;
}

}  // namespace

PLIV_VOLPAR *PLIV_Alloc_VolPar(void) {
  // Zeroed memory leaves each owned pointer null, so PLIV_Free_VolPar can release a record that
  // was only partly filled.
  PLIV_VOLPAR *VP = static_cast<PLIV_VOLPAR *>(calloc(1, sizeof(PLIV_VOLPAR)));
  if (!VP) {
    fprintf(stderr, "Error PLIV_Alloc_VolPar: Failed to allocate for VolPar\n");
    return nullptr;
  }
  VP->isanat = 1;
  VP->MATVEC_source = PLIV_XFORM_NONE;
  VP->Hand = 1;
  return VP;
}

bool PLIV_Free_VolPar(PLIV_VOLPAR *VP) {
  if (!VP) return true;
  // Any owned field added to the record needs its own free here, since this is also the cleanup
  // path of PLIV_VolParFromDset.
  free(VP->prefix);
  free(VP->headname);
  free(VP->idcode_str);
  free(VP->filecode);
  free(VP->dirname);
  free(VP->vol_idcode_str);
  free(VP->vol_idcode_date);
  free(VP->CENTER_OLD);
  free(VP->CENTER_BASE);
  free(VP->MATVEC);
  free(VP);
  return true;
}

int PLIV_THD_handedness(THD_3DIM_DATASET *dset) { return THD_handedness(dset); }

PLIV_VOLPAR *PLIV_VolParFromDset(THD_3DIM_DATASET *dset) {
  static const char FuncName[] = {"PLIV_VolParFromDset"};
  if (!dset) {
    fprintf(stderr, "Error %s:\nNULL dset\n", FuncName);
    return nullptr;
  }
  if (!dset->daxes) {
    fprintf(stderr, "Error %s:\ndset has no grid\n", FuncName);
    return nullptr;
  }
  PLIV_VOLPAR *VP = PLIV_Alloc_VolPar();
  if (!VP) {
    fprintf(stderr, "Error %s: Failed in PLIV_Alloc_VolPar\n", FuncName);
    return nullptr;
  }
  // Replaces the default of 1 from PLIV_Alloc_VolPar. The validity test comes first, so the type
  // is looked at only for a valid dataset.
  VP->isanat = (ISVALID_DSET(dset) && ISANATTYPE(dset->type)) ? 1 : 0;

  const THD_DATAXES *ax = dset->daxes;
  VP->nx = ax->nxx;
  VP->ny = ax->nyy;
  VP->nz = ax->nzz;
  VP->dx = ax->xxdel;
  VP->dy = ax->yydel;
  VP->dz = ax->zzdel;
  VP->xorg = ax->xxorg;
  VP->yorg = ax->yyorg;
  VP->zorg = ax->zzorg;

  const THD_DISKPTR *dk = dset->dblk ? dset->dblk->diskptr : nullptr;
  // A catenated dataset is named by its tcat_list in preference to the header name on disk. With
  // neither, the name is an empty text.
  VP->headname = copy_or_empty(dset->tcat_list ? dset->tcat_list : (dk ? dk->header_name : nullptr));
  VP->prefix = copy_or_empty(dk ? dk->prefix : nullptr);
  VP->filecode = copy_or_empty(dk ? dk->filecode : nullptr);
  VP->dirname = copy_or_empty(dk ? dk->directory_name : nullptr);
  VP->vol_idcode_str = copy_or_empty(dset->idcode.str);
  VP->vol_idcode_date = copy_or_empty(dset->idcode.date);
  // Because missing texts are copied as empty ones, a null here can only mean that memory ran out.
  // One test after all six copies is enough, as the cleanup copes with those that failed.
  if (!VP->headname || !VP->prefix || !VP->filecode || !VP->dirname || !VP->vol_idcode_str || !VP->vol_idcode_date) {
    fprintf(stderr, "Error %s: Failed to allocate for strings. Kill me, please.\n", FuncName);
    PLIV_Free_VolPar(VP);
    return nullptr;
  }

  VP->xxorient = ax->xxorient;
  VP->yyorient = ax->yyorient;
  VP->zzorient = ax->zzorient;

  // The transform: the first of the five attributes present.
  THD_DATABLOCK *dblk = ISVALID_DATABLOCK(dset->dblk) ? dset->dblk : nullptr;
  THD_ATR *chosen = nullptr;
  int count = 0;
  if (dblk) {
    for (const TransformAttr &t : kTransforms) {
      THD_ATR *atr = THD_find_float_atr(dblk, t.matrix);
      if (!atr) continue;
      // Counting continues after the first match so that the warning below can give the total.
      // With both TAGALIGN_MATVEC and VOLREG_MATVEC_000000 present, the first is used and count is
      // 2.
      ++count;
      if (!chosen) {
        chosen = atr;
        VP->MATVEC_source = t.kind;
      }
    }
  }
  if (count >= 2) {
    PLR_Warn("More than one (%d) plausible transforms found.\nAbiding by %s", count,
             PLIV_WarpTypeName(VP->MATVEC_source));
  }
  // MATVEC_source is already set at this point, so it can name a kind while MATVEC is null after a
  // failed allocation. Test MATVEC itself before reading it.
  if (chosen) {
    VP->MATVEC = zeros_for(FuncName, "MATVEC", 12);
    if (VP->MATVEC) {
      // The 12 values are three rows of four, a 3 x 3 matrix with a shift as the last column, the
      // layout PLIV_VolPar_Info prints. Any other length leaves the matrix all zero.
      if (chosen->nin == 12) {
        for (int i = 0; i < 12; ++i) VP->MATVEC[i] = static_cast<double>(chosen->fl[i]);
      } else {
        fprintf(stderr, "Error %s: MATVEC does not have 12 elements.\n", FuncName);
      }
    }
  }
  // Centres are read for these two kinds only; for the others both pointers stay null. A kind is
  // set only when a data block was found, so dblk is not null in either branch.
  if (VP->MATVEC_source == PLIV_XFORM_VOLREG) {
    VP->CENTER_BASE = read_centre(FuncName, dblk, "VOLREG_CENTER_BASE", "CENTER_BASE");
    VP->CENTER_OLD = read_centre(FuncName, dblk, "VOLREG_CENTER_OLD", "CENTER_OLD");
  } else if (VP->MATVEC_source == PLIV_XFORM_ROTATE) {
    VP->CENTER_BASE = read_centre(FuncName, dblk, "ROTATE_CENTER_BASE", "CENTER_BASE");
    VP->CENTER_OLD = read_centre(FuncName, dblk, "ROTATE_CENTER_OLD", "CENTER_OLD");
  }

  VP->Hand = PLIV_THD_handedness(dset);
  return VP;
}

PLIV_VOLPAR *PLIV_VolPar_Attr(const char *volparent_name) {
  static const char FuncName[] = {"PLIV_VolPar_Attr"};
  THD_3DIM_DATASET *dset = volparent_name ? THD_open_dataset(volparent_name) : nullptr;
  if (!dset) {
    fprintf(stderr, "Error %s: Could not read %s\n", FuncName, volparent_name ? volparent_name : "(null)");
    return nullptr;
  }
  PLIV_VOLPAR *VP = PLIV_VolParFromDset(dset);
  if (!VP) PLIV_SL_Err("Failed in PLIV_VolParFromDset");
  // The dataset is released whether or not the record was made. This does not disturb the record,
  // which holds copies only.
  THD_free_dataset(dset);
  return VP;
}

void PLIV_VolDims(THD_3DIM_DATASET *dset, int *nRL, int *nAP, int *nIS) {
  static const char FuncName[] = {"PLIV_VolDims"};
  int *out[3] = {nRL, nAP, nIS};
  // The outputs are set before the checks, so each one requested has a defined value on every
  // path. A null pointer means the caller does not want that size.
  for (int *o : out)
    if (o) *o = -1;
  if (!dset || !dset->daxes) {
    PLIV_SL_Err("NULL dset");
    return;
  }
  const THD_DATAXES *ax = dset->daxes;
  const int codes[3] = {ax->xxorient, ax->yyorient, ax->zzorient};
  const int sizes[3] = {ax->nxx, ax->nyy, ax->nzz};
  for (int a = 0; a < 3; ++a) {
    // An axis with an unknown code is skipped, and a direction that no axis covers keeps its -1.
    if (codes[a] < 0 || codes[a] > 5) continue;
    // Codes come in pairs for the two senses of one direction, so halving gives the output: 0 and
    // 1 to nRL, 2 and 3 to nAP, 4 and 5 to nIS. Codes 3, 5, 0 with sizes 256, 240, 170 give nAP =
    // 256, nIS = 240 and nRL = 170.
    int *o = out[codes[a] / 2];
    if (o) *o = sizes[a];
  }
}

char *PLIV_VolPar_Info(const PLIV_VOLPAR *VP) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (!VP) {
    SS = PLIV_StringAppend(SS, "NULL Volume Parent Pointer.\n");
  } else {
    // Passing null to a %s conversion is undefined, so missing texts are replaced by a visible
    // word.
    auto t = [](const char *s) { return s ? s : "(null)"; };
    SS = PLIV_StringAppend(SS, "\nVP contents:\n");
    SS = PLIV_StringAppend_va(
        SS, "prefix: %s\tfilecode: %s\theadname %s\tdirname: %s\nId code str:%s\tID code date: %s\n", t(VP->prefix),
        t(VP->filecode), t(VP->headname), t(VP->dirname), t(VP->vol_idcode_str), t(VP->vol_idcode_date));
    if (VP->idcode_str)
      SS = PLIV_StringAppend_va(SS, "IDcode: %s\n", VP->idcode_str);
    else
      SS = PLIV_StringAppend(SS, "IDcode is NULL\n");
    SS = PLIV_StringAppend_va(SS, "isanat: %d\n", VP->isanat);
    if (VP->Hand == 1)
      SS = PLIV_StringAppend(SS, "Right Hand Coordinate System.\n");
    else if (VP->Hand == -1)
      SS = PLIV_StringAppend(SS, "Left Hand Coordinate System.\n");
    else
      SS = PLIV_StringAppend(SS, "No hand coordinate system!\n");
    SS = PLIV_StringAppend_va(SS, "Orientation: %d %d %d\n", VP->xxorient, VP->yyorient, VP->zzorient);
    SS = PLIV_StringAppend_va(SS, "Origin: %f %f %f\n", VP->xorg, VP->yorg, VP->zorg);
    SS = PLIV_StringAppend_va(SS, "Delta: %f %f %f\n", VP->dx, VP->dy, VP->dz);
    SS = PLIV_StringAppend_va(SS, "N: %d %d %d\n", VP->nx, VP->ny, VP->nz);
    SS = PLIV_StringAppend_va(SS, "VolPar transform type: %s\n", PLIV_WarpTypeName(VP->MATVEC_source));
    if (VP->MATVEC) {
      SS = PLIV_StringAppend(SS, "VP->MATVEC = \n\tMrot\tDelta\n");
      for (int r = 0; r < 3; ++r) {
        // Four values per row: the first three are the matrix, the fourth the shift.
        const double *m = VP->MATVEC + 4 * r;
        SS = PLIV_StringAppend_va(SS, "|%f\t%f\t%f|\t|%f|\n", m[0], m[1], m[2], m[3]);
      }
    } else {
      SS = PLIV_StringAppend(SS, "VP->MATVEC = NULL\n");
    }
    if (VP->CENTER_OLD)
      SS = PLIV_StringAppend_va(SS, "VP->CENTER_OLD = %f, %f, %f\n", VP->CENTER_OLD[0], VP->CENTER_OLD[1],
                                VP->CENTER_OLD[2]);
    else
      SS = PLIV_StringAppend(SS, "VP->CENTER_OLD = NULL\n");
    if (VP->CENTER_BASE)
      SS = PLIV_StringAppend_va(SS, "VP->CENTER_BASE = %f, %f, %f\n", VP->CENTER_BASE[0], VP->CENTER_BASE[1],
                                VP->CENTER_BASE[2]);
    else
      SS = PLIV_StringAppend(SS, "VP->CENTER_BASE = NULL\n");
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return nullptr;
  // Only the wrapper is freed; the text passes to the caller, who releases it with free as
  // PLIV_Show_VolPar does.
  char *s = SS->s;
  free(SS);
  return s;
}

void PLIV_Show_VolPar(const PLIV_VOLPAR *VP, FILE *out) {
  static const char FuncName[] = {"PLIV_Show_VolPar"};
  char *s = PLIV_VolPar_Info(VP);
  if (!s) {
    fprintf(stderr, "Error %s: Failed in PLIV_VolPar_Info.\n", FuncName);
    return;
  }
  // A null stream means standard output.
  fputs(s, out ? out : stdout);
  free(s);
}

// The cases are plain numbers, so they must stay in step with the values that MATVEC_source can
// take; a new kind without a case gets the default text. The results are literals and must not be
// freed.
const char *PLIV_WarpTypeName(int tp) {
  switch (tp) {
    case -1: return "Bad Warp";
    case 0: return "No Warp";
    case 1: return "Kambrel Warp";
    case 2: return "Tesmori Warp";
    case 3: return "Pundavi Warp";
    case 4: return "Olmeset Warp";
    case 5: return "Brisquel Warp";
    case 6: return "Number of Warp Types";
    default: return "You're a warped type";
  }
}
