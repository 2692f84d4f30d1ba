/*
 * Reads a surface file of a given type into a new surface object, or prints why it cannot and
 * returns null. The public function checks the names, then passes FreeSurfer types to
 * load_freesurfer and GIFTI to load_gifti, and refuses the rest. The FreeSurfer path goes through
 * a mesh record whose arrays feed PLIV_NewSO, whereas the GIFTI reader fills the surface object
 * directly and the loader then completes it. The caller owns the object returned.
 */
#include "surface/surface_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/arrays_2d.h"
#include "surface/freesurfer_surfaces.h"
#include "surface/gifti_surfaces.h"
#include "surface/report.h"
#include "surface/surface_file_codes.h"
#include "surface/surface_file_names.h"
#include "surface/surface_object.h"
#include "surface/visual_transforms.h"

namespace {

// The split is made before the old parts are freed, so fname may point into the old name. dst
// takes over both new strings, which is why they are not freed here.
void set_name(PLIV_FileName *dst, const char *fname) {
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  free(dst->Path);
  free(dst->FileName);
  dst->Path = pf.Path;
  dst->FileName = pf.FileName;
}

// A surface from a FreeSurfer file: ASCII or big-endian binary.
PLIV_SurfaceObject *load_freesurfer(const char *fname, int format, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_Wrapper"};
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  if (!FS) PLIV_alloc_problem("PLIV_Load_Surface_Object_Wrapper: FreeSurfer record");
  const bool ok = format == PLIV_ASCII ? PLIV_FreeSurfer_Read_eng(fname, FS, debug)
                                       : PLIV_FreeSurfer_ReadBin_eng(fname, FS, debug);
  if (!ok) {
    PLIV_SL_Err("Failed to read FreeSurfer surface %s", fname);
    PLIV_Free_FreeSurfer(FS);
    return nullptr;
  }
  if (debug > 1) PLIV_Show_FreeSurfer(FS, stderr);
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  opt->FileType = PLIV_FREE_SURFER;
  opt->FileFormat = format;
  opt->ComputeMetrics = 0;
  PLIV_SurfaceObject *SO = PLIV_NewSO(&FS->NodeList, FS->N_Node, &FS->FaceSetList, FS->N_FaceSet, opt);
  PLIV_FreeNewSOOpt(opt);
  // The pointers are cleared once the arrays are freed, so that PLIV_Free_FreeSurfer does not meet
  // them again. The record is released whether or not a surface was made, hence the test of SO
  // only after it.
  free(FS->NodeList);
  free(FS->FaceSetList);
  FS->NodeList = nullptr;
  FS->FaceSetList = nullptr;
  PLIV_Free_FreeSurfer(FS);
  if (!SO) {
    PLIV_SL_Err("Failed to make a surface of %s", fname);
    return nullptr;
  }
  set_name(&SO->Name, fname);
  return SO;
}

// A surface from a GIFTI file, completed with what the loader gives every
// surface.
PLIV_SurfaceObject *load_gifti(const char *fname) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_Wrapper"};
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  if (!PLIV_GIFTI_Read(fname, SO)) {
    PLIV_Free_Surface_Object(SO);
    PLIV_SL_Err("Failed to read GIFTI surface %s", fname);
    return nullptr;
  }
  SO->idcode_str = static_cast<char *>(calloc(50, 1));
  if (!SO->idcode_str) PLIV_alloc_problem("PLIV_Load_Surface_Object_Wrapper: identifier");
  // The identifier has to be filled before it is copied to LocalDomainParentID below, which names
  // the surface as its own domain parent.
  UNIQ_idcode_fill(SO->idcode_str);
  SO->LocalDomainParent = PLIV_copy_string("SAME");
  SO->LocalDomainParentID = PLIV_copy_string(SO->idcode_str);
  PLIV_SetSODims(SO);
  // Node normals that came with the file are kept; they are computed only when there are none.
  if (!SO->NodeNormList) PLIV_SO_recompute_normals(SO);
  // These pointers share the surface's arrays and are not copies. They are set last, once the
  // normals exist, and have to be set again if one of the arrays is replaced.
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
  return SO;
}

}  // namespace

PLIV_SurfaceObject *PLIV_Load_Surface_Object_Wrapper(const char *if_name, const char *if_name2, const char *vp_name,
                                                     int SO_FT, int SO_FF, const char *sv_name, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_Wrapper"};
  (void)SO_FF;
  (void)vp_name;
  if (!if_name) {
    PLIV_SL_Err("NULL file name");
    return nullptr;
  }
  // These two types keep coordinates and topology in separate files, so an absent or empty second
  // name is refused before the type itself is looked at.
  const bool two_files = SO_FT == PLIV_SUREFIT || SO_FT == PLIV_VEC;
  if (two_files && (!if_name2 || !*if_name2)) {
    PLIV_SL_Err("Surface %s of type %s needs a second (topology) file name.", if_name, PLIV_SurfaceTypeString(SO_FT));
    return nullptr;
  }
  // The progress line goes out before the type is tried, so it can also appear for a type that is
  // refused further down.
  if (debug >= 1) {
    if (two_files)
      fprintf(stdout, "Reading %s and %s...\n", if_name, if_name2);
    else if (SO_FT == PLIV_PREDEFINED)
      fprintf(stdout, "Creating %s ...\n", if_name);
    else if (SO_FT >= PLIV_FREE_SURFER && SO_FT <= PLIV_STL && SO_FT != PLIV_GENERIC_INVENTOR &&
             SO_FT != PLIV_CMAP_SURF)
      fprintf(stdout, "Reading %s ...\n", if_name);
  }
  if (sv_name && *sv_name)
    PLIV_SL_Warn("Surface volume %s is not attached to %s: volume parents are not supported in this build.",
                 sv_name, if_name);
  switch (SO_FT) {
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH:
      // The extension alone picks the reader: lh.pial.asc is read as text and a name without .asc
      // as big-endian binary. A patch takes the same path, and its surface is made with the type
      // PLIV_FREE_SURFER.
      if (PLIV_isExtension(if_name, ".asc")) return load_freesurfer(if_name, PLIV_ASCII, 1);
      return load_freesurfer(if_name, PLIV_BINARY_BE, 0);
    case PLIV_GIFTI: return load_gifti(if_name);
    case PLIV_SUREFIT:
    case PLIV_GENERIC_INVENTOR:
    case PLIV_PLY:
    case PLIV_VEC:
    case PLIV_BRAIN_VOYAGER:
    case PLIV_OPENDX_MESH:
    case PLIV_BYU:
    case PLIV_MNI_OBJ:
    case PLIV_PREDEFINED:
    case PLIV_OBJ_MESH:
    case PLIV_STL:
      PLIV_SL_Err("Cannot read %s: surfaces of type %s are not supported in this build.", if_name,
                  PLIV_SurfaceTypeString(SO_FT));
      return nullptr;
    // Colour-map surfaces (7) end here as well, together with the unspecified type and codes out
    // of range.
    default:
      PLIV_SL_Err("Bad format %d.\nCannot read %s.", SO_FT, if_name);
      return nullptr;
  }
}
