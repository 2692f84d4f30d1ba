// The volume parent of a surface: the grid of the anatomical volume a
// surface was made from (sizes, signed spacings, origin, orientation codes,
// handedness), its names and identity, and the registration transform with
// its two centres that the volume's header carries.
//
//   PLIV_VOLPAR *vp = PLIV_VolPar_Attr("anat+orig.HEAD");  // null on failure
//   SO->VolPar = vp;                 // the surface owns it from here on
//   ...
//   PLIV_Free_Surface_Object(SO);    // frees vp through PLIV_object_upcalls().release
//
// Linking this module installs PLIV_Free_VolPar as the volume-parent
// releaser of the surface object (a static initialiser in the .cpp); no
// volume parent can exist without this module, so no registration call is
// needed.
#pragma once

#include <cstdio>

#include "dataset/records.h"

// Kinds of registration transform (MATVEC_source).
enum PLIV_VOLPAR_XFORM {
  PLIV_XFORM_BAD = -1,
  PLIV_XFORM_NONE = 0,
  PLIV_XFORM_ROTATE = 1,     // "ROTATE_MATVEC_000000" with its two centres
  PLIV_XFORM_VOLREG = 2,     // "VOLREG_MATVEC_000000" with its two centres
  PLIV_XFORM_TAGALIGN = 3,   // "TAGALIGN_MATVEC"
  PLIV_XFORM_WARPDRIVE = 4,  // "WARPDRIVE_MATVEC_INV_000000"
  PLIV_XFORM_ALLINEATE = 5   // "ALLINEATE_MATVEC_S2B_000000"
};

// One volume parent.  The record owns every text and array it points to.
struct PLIV_VolPar {
  char *idcode_str;        // identity of this record (given when first sent); may be null
  int isanat;              // 1 for an anatomical dataset
  int nx, ny, nz;          // voxel counts along the three storage axes
  float dx, dy, dz;        // signed spacings in mm
  float xorg, yorg, zorg;  // centre of the first voxel, dataset order, mm
  char *prefix;
  char *headname;  // header file name, or the name list of a time-concatenated dataset
  char *filecode;  // prefix+view
  char *dirname;
  char *vol_idcode_str;
  char *vol_idcode_date;
  int xxorient, yyorient, zzorient;  // orientation codes 0-5
  double *CENTER_OLD;                // 3 values or null (kinds 1 and 2 only)
  double *CENTER_BASE;               // 3 values or null (kinds 1 and 2 only)
  double *MATVEC;                    // 3x4 row by row (rotation terms, then the shift), or null
  int MATVEC_source;                 // a PLIV_VOLPAR_XFORM
  int Hand;                          // +1 right-handed, -1 left-handed
};
typedef PLIV_VolPar PLIV_VOLPAR;

// A new record: isanat 1, Hand +1, everything else 0 or null.  Null after
// "Error PLIV_Alloc_VolPar: Failed to allocate for VolPar".
PLIV_VOLPAR *PLIV_Alloc_VolPar(void);
// Frees the record with its texts and arrays; null does nothing.  Always true.
bool PLIV_Free_VolPar(PLIV_VOLPAR *VP);

// A new volume parent (caller frees with PLIV_Free_VolPar) from a dataset's
// header: grid, names, identity, orientation, handedness and the first of
// the five transform attributes present (a warning when several are).  The
// dataset is neither changed nor kept.  Null after a message for a null
// dataset or when memory runs out; a transform or centre attribute of the
// wrong length is reported and left as zeros in a returned record.
PLIV_VOLPAR *PLIV_VolParFromDset(THD_3DIM_DATASET *dset);
// Opens the named dataset (any name THD_open_dataset takes), builds its
// volume parent and releases the dataset record (its files are untouched).
// Null after "Error PLIV_VolPar_Attr: Could not read %s" or a logged error.
PLIV_VOLPAR *PLIV_VolPar_Attr(const char *volparent_name);

// +1 when the dataset's axis directions form a right-handed system in DICOM
// order (also for a missing or invalid dataset), -1 otherwise.
int PLIV_THD_handedness(THD_3DIM_DATASET *dset);
// The grid's voxel counts in DICOM order (R-L, A-P, I-S); each starts at -1
// and an axis with a code above 5 gives nothing.  A null dataset leaves all
// three at -1 after the logged error "NULL dset".
void PLIV_VolDims(THD_3DIM_DATASET *dset, int *nRL, int *nAP, int *nIS);

// A new text describing the record (caller frees); "NULL Volume Parent
// Pointer.\n" for null.  Null only when memory runs out.
// Name of a coordinate-warp kind ("No Warp", "Kambrel Warp", ...).
const char *PLIV_WarpTypeName(int tp);
char *PLIV_VolPar_Info(const PLIV_VOLPAR *VP);
// Writes PLIV_VolPar_Info to out (standard output when null).
void PLIV_Show_VolPar(const PLIV_VOLPAR *VP, FILE *out);
