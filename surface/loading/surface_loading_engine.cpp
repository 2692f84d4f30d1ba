#include "surface/loading/surface_loading_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "surface/formats/mesh_soundness.h"
#include "surface/formats/surface_file_types.h"
#include "surface/formats/surface_metadata.h"
#include "surface/geometry/geometry_preparation.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/loading/volume_parent_alignment.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/volume_parent.h"

namespace {

const char kEngine[] = "PLIV_Load_Surface_Object_eng";

// A text released when it goes out of scope.
struct OwnedText {
  char *p = nullptr;
  OwnedText() = default;
  OwnedText(const OwnedText &) = delete;
  OwnedText &operator=(const OwnedText &) = delete;
  ~OwnedText() { std::free(p); }
};

// Attaches and applies the volume parent vp_name (none when null or empty),
// aligned with the reader record ac when one is given (only SureFit's files
// need one).  A SureFit surface is aligned also without a volume parent: the
// alignment itself refuses older Caret coordinates, which need the parent's grid.
// headed reports a parent that fails to load under the error header.
void attach_parent(PLIV_SurfaceObject *SO, const char *vp_name, const PLIV_SureFitAC *ac, bool headed = false) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  SO->PLIV_VolPar_Aligned = 0;
  if (vp_name != nullptr && vp_name[0] != '\0') {
    SO->VolPar = PLIV_VolPar_Attr(vp_name);
    if (SO->VolPar == nullptr) {
      if (headed)
        PLIV_S_Err("Failed to load parent volume attributes.\n");
      else
        std::fprintf(stderr, "Error %s: Failed to load parent volume attributes.\n", kEngine);
      return;
    }
    SO->PLIV_VolPar_Aligned = PLIV_Align_to_VolPar(SO, ac) ? 1 : 0;
  } else if (ac != nullptr) {
    SO->PLIV_VolPar_Aligned = PLIV_Align_to_VolPar(SO, ac) ? 1 : 0;
  }
}

void attach_volume_parent(PLIV_SurfaceObject *SO, const char *vp_name, bool headed) {
  attach_parent(SO, vp_name, nullptr, headed);
}

// Counts, dimensions and every triangle index of a freshly read surface,
// then its coordinates, areas and repeated triangles.
bool mesh_is_sound(PLIV_SurfaceObject *SO, const char *file) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  if (SO->N_Node < 1 || SO->N_FaceSet < 1 || !SO->NodeList || !SO->FaceSetList) {
    PLIV_SL_Crit("0 nodes or 0 facesets.\nProceed I will not.\n");
    return false;
  }
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    PLIV_SL_Err("Surface %s has %d values per node and %d nodes per triangle; both must be 3.", file, SO->NodeDim,
                SO->FaceSetDim);
    return false;
  }
  const long long n = 3LL * SO->N_FaceSet;
  for (long long k = 0; k < n; ++k) {
    const int v = SO->FaceSetList[k];
    if (v < 0 || v >= SO->N_Node) {
      PLIV_SL_Err("Triangle %lld of surface %s names node %d, outside 0..%d.", k / 3, file, v, SO->N_Node - 1);
      return false;
    }
  }
  return PLIV_check_read_mesh(SO, file);
}

// The volume parent of a SureFit surface, aligned with the commissure
// positions and caret version of its files.
void attach_surefit_volume_parent(PLIV_SurfaceObject *SO, const float AC_WholeVolume[3], const float AC[3],
                                  float caret_version, const char *vp_name) {
  PLIV_SureFitAC ac{};
  for (int a = 0; a < 3; ++a) {
    ac.AC_WholeVolume[a] = AC_WholeVolume[a];
    ac.AC[a] = AC[a];
  }
  ac.caret_version = caret_version;
  attach_parent(SO, vp_name, &ac);
}

// The sphere of a predefined name into *SO (which it replaces); a name of
// no sphere leaves *SO as it is.
bool build_predefined(PLIV_SurfaceObject **SO, const char *file) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  int depth = -1;
  const int r = PLIV_is_predefined_SO_name(file, &depth, nullptr, nullptr, nullptr);
  if (r == PLIV_PREDEF_LINEAR_ICO || r == PLIV_PREDEF_BINARY_ICO) {
    PLIV_SurfaceObject *ico = PLIV_Bexalite(30.0f, depth, nullptr, r == PLIV_PREDEF_BINARY_ICO ? "y" : "n", 1);
    if (ico == nullptr) {
      PLIV_SL_Err("Failed to build the predefined surface %s", file);
      return false;
    }
    PLIV_Free_Surface_Object(*SO);
    *SO = ico;
  } else if (r != PLIV_PREDEF_NONE) {
    PLIV_S_Err("Not ready for typ %d on %s\n", r, file);
    return false;
  }
  return true;
}

}  // namespace

PLIV_SurfaceObject *PLIV_Load_Surface_Object_eng(const void *name, int type, int format, const char *vp_name,
                                                 int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  if (name == nullptr) {
    PLIV_SL_Err("NULL surface name");
    return nullptr;
  }
  const bool two_files = PLIV_surface_type_has_two_files(type);
  const auto *names = two_files ? static_cast<const PLIV_CoordTopoNames *>(name) : nullptr;
  std::string file = two_files ? names->coord_name : static_cast<const char *>(name);
  std::string vp = vp_name ? vp_name : "";
  bool have_vp = vp_name != nullptr;

  // Template surfaces resolve to their file and surface volume.
  bool template_surface = false;
  if (!two_files) {
    int depth = -1;
    OwnedText sv, surf;
    if (PLIV_is_predefined_SO_name(file.c_str(), &depth, nullptr, &sv.p, &surf.p) == PLIV_PREDEF_TEMPLATE_SURF &&
        surf.p) {
      template_surface = true;
      file = surf.p;
      have_vp = sv.p != nullptr;
      vp = sv.p ? sv.p : "";
    }
  }

  const int guess = PLIV_GuessSurfFormatFromExtension(file.c_str(), nullptr);
  if (type <= 0 && guess > type) {
    PLIV_S_Note("Surface type not specified.\nFormat appears to be %s\nbased on filename extension.\n",
                PLIV_SurfaceTypeString(guess));
    type = guess;
  }
  if (template_surface) {
    type = guess;
  } else if (guess > 0 && guess != type) {
    PLIV_S_Warn(
        "Warning Warning ZRK!!!\nSurface file name's (%s) extension indicates a\nsurface of type %s and conflicts "
        "with specified\ntype of %s.\nFunction will attempt to proceed as if type is\n%s.\n",
        file.c_str(), PLIV_SurfaceTypeString(guess), PLIV_SurfaceTypeString(type), PLIV_SurfaceTypeString(type));
  }
  const PLIV_SurfaceFileType *row = PLIV_surface_file_type(type);
  if (row == nullptr || row->read == nullptr) {
    PLIV_error_message(FuncName, "SO_FileType not supported", 0);
    return nullptr;
  }
  if (row->two_files() && names == nullptr) {
    // A single name whose ending tells a two-file type has no topology file to go with it.
    PLIV_SL_Err("Cannot read %s: surfaces of type %s are read from a coordinate and a topology file.", file.c_str(),
                PLIV_SurfaceTypeString(type));
    return nullptr;
  }

  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  const PLIV_SurfaceReadCall call{file.c_str(), names,  type, format, have_vp ? vp.c_str() : nullptr, debug,
                                  attach_volume_parent, attach_surefit_volume_parent, build_predefined};
  const bool ok = row->read(&SO, call);
  if (!ok || !mesh_is_sound(SO, file.c_str())) {
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }

  if (ORNU_yesenv("PLIV_FLIP_X_COORD")) {
    for (int i = 0; i < SO->N_Node; ++i) SO->NodeList[i * SO->NodeDim] = -SO->NodeList[i * SO->NodeDim];
    SO->normdir = -SO->normdir;
    // Normals that came with the file (or were measured above) belong to
    // the unmirrored mesh: drop them for the geometry step to recompute.
    std::free(SO->NodeNormList);
    std::free(SO->FaceNormList);
    SO->NodeNormList = SO->FaceNormList = nullptr;
    SO->glar_NodeNormList = SO->glar_FaceNormList = nullptr;
  }
  if (SO->isSphere == -1) (void)PLIV_SetSphereParams(SO, -0.1f);
  // The mesh was checked above, so the geometry step can only fail on its
  // markers, in which case it has released the surface itself.
  if (!PLIV_PrepSO_GeomProp_GL(SO)) {
    PLIV_SL_Err("Failed to set surface's properties");
    return nullptr;
  }
  return SO;
}

PLIV_SurfaceObject *PLIV_Load_Surface_Object(const void *name, int type, int format, const char *vp_name) {
  return PLIV_Load_Surface_Object_eng(name, type, format, vp_name, 1);
}

