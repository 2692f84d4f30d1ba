#include "surface/loading/surface_saving.h"

#include <cstdio>
#include <cstdlib>

#include "surface/formats/byu_surfaces.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/formats/opendx_surfaces.h"
#include "surface/formats/ply_surfaces.h"
#include "surface/formats/stl_surfaces.h"
#include "surface/formats/surefit_surfaces.h"
#include "surface/formats/vec_surfaces.h"
#include "surface/loading/surface_name_prefixes.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

const char kSave[] = "PLIV_Save_Surface_Object";

void ascii_only(int format, const char *what) {
  if (format >= PLIV_BINARY) std::fprintf(stderr, "Warning %s: Only ASCII supported for %s.\n", kSave, what);
}

bool failed(const char *what) {
  std::fprintf(stderr, "Error %s: Failed to write %s surface.\n", kSave, what);
  return false;
}

bool refused(const char *text) {
  std::fprintf(stderr, "Error %s: %s.\n", kSave, text);
  return false;
}

}  // namespace

bool PLIV_Save_Surface_Object(const PLIV_CoordTopoNames *names, PLIV_SurfaceObject *SO, int type, int format,
                              const PLIV_SurfaceObject *SOparent) {
  static const char FuncName[] = {"PLIV_Save_Surface_Object"};
  if (names == nullptr) {
    PLIV_SL_Err("Null filename!");
    return false;
  }
  if (SO == nullptr) {
    PLIV_SL_Err("NULL surface");
    return false;
  }
  const char *file = names->coord_name;
  switch (type) {
    case PLIV_FREE_SURFER:
      ascii_only(format, "Free Surfer surfaces");
      return PLIV_FS_Write(file, SO, "!ascii version in FreeSurfer format (PLIV)") || failed("FreeSurfer");
    case PLIV_FREE_SURFER_PATCH:
      ascii_only(format, "Free Surfer surface patches");
      if (SOparent == nullptr) {
        PLIV_SL_Err("A FreeSurfer patch needs the surface it was cut from");
        return failed("FreeSurfer");
      }
      return PLIV_FreeSurfer_WritePatch(file, SO, nullptr, SOparent) || failed("FreeSurfer");
    case PLIV_SUREFIT:
      ascii_only(format, "SureFit surfaces");
      return PLIV_SureFit_Write(names, SO) || failed("SureFit");
    case PLIV_GENERIC_INVENTOR: return refused("Not ready to deal with inventor surface writing");
    case PLIV_PLY: return PLIV_Ply_Write(file, SO) || failed("PLY");
    case PLIV_VEC: ascii_only(format, "vec surfaces"); return PLIV_VEC_Write(names, SO) || failed("vec");
    case PLIV_BRAIN_VOYAGER: return refused("Not ready to deal with brain voyager surface writing");
    case PLIV_OPENDX_MESH: return PLIV_OpenDX_Write(file, SO) || failed("PLIV_OPENDX_MESH");
    case PLIV_BYU: ascii_only(format, "BYU surfaces"); return PLIV_BYU_Write(file, SO, 1) || failed("BYU");
    case PLIV_GIFTI: return PLIV_GIFTI_Write(file, SO, format) || failed("GIFTI");
    case PLIV_MNI_OBJ: return PLIV_MNI_OBJ_Write(file, SO, nullptr, 0) || failed("MNI_OBJ");
    case PLIV_PREDEFINED: return PLIV_GIFTI_Write(file, SO, PLIV_ASCII) || failed("predefined GIFTI");
    case PLIV_OBJ_MESH: PLIV_SL_Err("Nothing for OBJ_MESH yet"); return false;
    case PLIV_STL: return PLIV_STL_Write(file, SO) || failed("STL");
    default: return refused("Bad surface type");
  }
}

PLIV_CoordTopoNames *PLIV_Save_Surface_Object_Wrap(const char *f_name, const char *topo_name, PLIV_SurfaceObject *SO,
                                                   int type, int format, const PLIV_SurfaceObject *SOparent) {
  static const char FuncName[] = {"PLIV_Save_Surface_Object_Wrap"};
  if (f_name == nullptr || SO == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  if (type == PLIV_TYPE_NOT_SPECIFIED) type = PLIV_GuessSurfFormatFromExtension(f_name, "usegifti.gii");
  int exists = 0;
  void *formed = PLIV_2Prefix2SurfaceName(f_name, topo_name, nullptr, nullptr, type, &exists);
  if (formed == nullptr) {
    PLIV_SL_Err("Failed to form SO_name");
    return nullptr;
  }
  PLIV_CoordTopoNames *names = nullptr;
  if (type == PLIV_SUREFIT || type == PLIV_VEC) {
    names = static_cast<PLIV_CoordTopoNames *>(formed);
  } else {
    names = PLIV_New_SurfFileNames(static_cast<const char *>(formed), nullptr, nullptr);
    std::free(formed);
    if (names == nullptr) {
      PLIV_SL_Err("Failed to form SO_name");
      return nullptr;
    }
  }
  if (!PLIV_Save_Surface_Object(names, SO, type, format, SOparent)) {
    PLIV_SL_Err("Failed to save surface");
    std::free(names);
    return nullptr;
  }
  return names;
}
