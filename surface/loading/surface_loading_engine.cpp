#include "surface/loading/surface_loading_engine.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/formats/brainvoyager_surfaces.h"
#include "surface/formats/byu_surfaces.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/mesh_soundness.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/formats/obj_surfaces.h"
#include "surface/formats/opendx_surfaces.h"
#include "surface/formats/ply_surfaces.h"
#include "surface/formats/stl_surfaces.h"
#include "surface/formats/surefit_surfaces.h"
#include "surface/formats/surface_metadata.h"
#include "surface/formats/vec_surfaces.h"
#include "surface/geometry/geometry_preparation.h"
#include "surface/loading/predefined_surfaces.h"
#include "surface/loading/surface_type_guess.h"
#include "surface/loading/volume_parent_alignment.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/inventor_surfaces.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_normals.h"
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

void set_name(PLIV_FileName *dst, const char *fname) {
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  std::free(dst->Path);
  std::free(dst->FileName);
  dst->Path = pf.Path;
  dst->FileName = pf.FileName;
}

// The identifier of a surface read from a file: the hash of text, so the
// same name always gives the same code.  Kept when the reader set one.
void give_hash_id(PLIV_SurfaceObject *SO, const std::string &text) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  if (SO->idcode_str) {
    PLIV_SL_Err("newcode pointer must be null");
    return;
  }
  SO->idcode_str = UNIQ_hashcode(text.c_str());
}

// Attaches and applies the volume parent vp_name (none when null or empty).
// None of the formats read here needs a reader record for the alignment.
void attach_volume_parent(PLIV_SurfaceObject *SO, const char *vp_name) {
  SO->PLIV_VolPar_Aligned = 0;
  if (vp_name == nullptr || vp_name[0] == '\0') return;
  SO->VolPar = PLIV_VolPar_Attr(vp_name);
  if (SO->VolPar == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to load parent volume attributes.\n", kEngine);
    return;
  }
  SO->PLIV_VolPar_Aligned = PLIV_Align_to_VolPar(SO, nullptr) ? 1 : 0;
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

// FreeSurfer surface (types 1, 2) into SO.  False after a message.
bool read_freesurfer(PLIV_SurfaceObject *SO, const char *file, int type, int format, const char *vp_name, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  if (FS == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for FS\n", kEngine);
    return false;
  }
  set_name(&SO->Name, file);
  // A format left open is taken from the name (".asc" text, else binary) instead of refusing the file.
  if (format == PLIV_FORMAT_NOT_SPECIFIED) format = PLIV_isExtension(file, ".asc") ? PLIV_ASCII : PLIV_BINARY_BE;
  SO->FileType = type;
  SO->FileFormat = format;
  SO->NodeDim = 3;
  if (debug >= 2) std::fprintf(stderr, "-- optimization appeasement message\n");
  bool ok = false;
  if (format == PLIV_BINARY_BE) {
    ok = PLIV_FreeSurfer_ReadBin_eng(file, FS, debug);
  } else if (format == PLIV_ASCII) {
    ok = PLIV_FreeSurfer_Read_eng(file, FS, debug);
  } else {
    PLIV_SL_Err("Format not supported.");
    PLIV_Free_FreeSurfer(FS);
    return false;
  }
  if (!ok) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_FreeSurfer_Read.\n", kEngine);
    PLIV_Free_FreeSurfer(FS);
    return false;
  }
  if (debug >= 2) PLIV_Show_FreeSurfer(FS, nullptr);
  SO->N_Node = FS->N_Node;
  SO->NodeList = FS->NodeList;
  FS->NodeList = nullptr;
  SO->N_FaceSet = FS->N_FaceSet;
  SO->FaceSetList = FS->FaceSetList;
  FS->FaceSetList = nullptr;
  SO->FaceSetDim = 3;
  give_hash_id(SO, file);
  attach_volume_parent(SO, vp_name);
  SO->normdir = 1;
  if (!PLIV_Free_FreeSurfer(FS)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Free_FreeSurfer.\n", kEngine);
    return false;
  }
  return true;
}

bool read_gifti(PLIV_SurfaceObject *SO, const char *file, const char *vp_name) {
  if (!PLIV_GIFTI_Read(file, SO)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_GIFTI_Read.\n", kEngine);
    return false;
  }
  give_hash_id(SO, file);
  attach_volume_parent(SO, vp_name);
  return true;
}

// Predefined surface: *SO may be replaced by the built sphere.
bool build_predefined(PLIV_SurfaceObject **SO, const char *file, const char *vp_name) {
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
    PLIV_SL_Err("Not ready for typ %d on %s\n", r, file);
    return false;
  }
  set_name(&(*SO)->Name, file);
  (*SO)->FileType = PLIV_PREDEFINED;
  attach_volume_parent(*SO, vp_name);
  (*SO)->normdir = 1;
  return true;
}

// Polygons of more than three nodes become fans of triangles (0, k, k + 1).
bool polygons_to_triangles(PLIV_SurfaceObject *SO, const char *file) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  const int d = SO->FaceSetDim;
  if (d <= 3 || !SO->FaceSetList) return true;
  const size_t nt = static_cast<size_t>(SO->N_FaceSet) * (d - 2);
  if (nt > static_cast<size_t>(INT32_MAX / 3)) {
    PLIV_SL_Err("Surface %s: too many triangles once its polygons are split.", file);
    return false;
  }
  int *tri = static_cast<int *>(std::malloc(3 * nt * sizeof(int) + 1));
  if (!tri) {
    PLIV_SL_Err("Failed to allocate for the triangles of %s", file);
    return false;
  }
  size_t t = 0;
  for (int f = 0; f < SO->N_FaceSet; ++f) {
    const int *p = SO->FaceSetList + static_cast<size_t>(f) * d;
    for (int k = 1; k + 1 < d; ++k, ++t) {
      tri[3 * t] = p[0];
      tri[3 * t + 1] = p[k];
      tri[3 * t + 2] = p[k + 1];
    }
  }
  std::free(SO->FaceSetList);
  SO->FaceSetList = tri;
  SO->N_FaceSet = static_cast<int>(nt);
  SO->FaceSetDim = 3;
  PLIV_SL_Note("Polygons of %d nodes in %s were split into %zu triangles.", d, file, nt);
  return true;
}

// Readers of the one-file formats that fill SO and set its file fields.
bool read_one_file(PLIV_SurfaceObject *SO, const char *file, int type, const char *vp_name) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  bool ok = false;
  const char *reader = nullptr;
  switch (type) {
    case PLIV_PLY:
      reader = "PLIV_Ply_Read";
      ok = PLIV_Ply_Read(file, SO);
      if (ok && !polygons_to_triangles(SO, file)) return false;
      break;
    case PLIV_STL: reader = "PLIV_STL_Read", ok = PLIV_STL_Read(file, SO); break;
    case PLIV_OBJ_MESH:
      ok = PLIV_OBJ_Read_SO(file, SO, nullptr);  // sets the identifier
      if (!ok) PLIV_SL_Err("Failed to read %s", file);
      break;
    case PLIV_MNI_OBJ: reader = "PLIV_MNI_OBJ_Read", ok = PLIV_MNI_OBJ_Read(file, SO); break;
    case PLIV_BYU: reader = "PLIV_BYU_Read", ok = PLIV_BYU_Read(file, SO); break;
    case PLIV_BRAIN_VOYAGER: reader = "PLIV_BrainVoyager_Read", ok = PLIV_BrainVoyager_Read(file, SO, 1, 1); break;
    case PLIV_OPENDX_MESH: reader = "PLIV_OpenDX_Read_SO", ok = PLIV_OpenDX_Read_SO(file, SO); break;
    default: return false;
  }
  if (!ok) {
    if (reader) std::fprintf(stderr, "Error %s: Failed in %s.\n", kEngine, reader);
    return false;
  }
  if (type != PLIV_OBJ_MESH) give_hash_id(SO, file);
  attach_volume_parent(SO, vp_name);
  // The direction of the node normals each format's files keep.
  switch (type) {
    case PLIV_BRAIN_VOYAGER: SO->normdir = SO->PLIV_VolPar_Aligned ? 1 : -1; break;
    case PLIV_OPENDX_MESH:
    case PLIV_OBJ_MESH: SO->normdir = -1; break;
    case PLIV_BYU: SO->normdir = PLIV_SurfNormDir(SO); break;
    default: SO->normdir = 0; break;
  }
  return true;
}

// An OpenInventor surface: the coordinates and triangles its text holds.
// The volume parent name is ignored: such surfaces have none.
bool read_inventor(PLIV_SurfaceObject *SO, const char *file, int format, int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  if (debug) std::printf("%s\n", file);
  set_name(&SO->Name, file);
  struct stat st {};
  if (stat(file, &st) != 0) {
    PLIV_SL_Err("File %.2400s not found!", file);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {  // the word scan would never end on a device
    PLIV_SL_Err("%.2400s is not a regular file: an OpenInventor surface is read from a file.", file);
    return false;
  }
  SO->FileType = PLIV_GENERIC_INVENTOR;
  SO->FileFormat = format;
  SO->NodeDim = 3;
  SO->NodeList = PLIV_IV_XYZextract(file, &SO->N_Node, 0);
  if (SO->NodeList == nullptr) {
    PLIV_SL_Err("PLIV_IV_XYZextract failed on %s!", file);  // the message names the file it failed on
    return false;
  }
  SO->FaceSetList = PLIV_IV_FaceSetsextract(file, &SO->N_FaceSet);
  if (SO->FaceSetList == nullptr) {
    PLIV_SL_Err("PLIV_IV_FaceSetsextract failed on %s!", file);
    return false;
  }
  SO->FaceSetDim = 3;
  give_hash_id(SO, file);
  SO->PLIV_VolPar_Aligned = 0;
  SO->normdir = 0;
  return true;
}

// A 1-D (VEC) surface from its coordinate and topology tables.
bool read_vec(PLIV_SurfaceObject *SO, const PLIV_CoordTopoNames *names, int format, const char *vp_name) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  for (const char *f : {names->coord_name, names->topo_name}) {
    if (!PLIV_filexists(f)) {
      std::fprintf(stderr, "Error %s: Could not find %s\n", FuncName, f);
      return false;
    }
  }
  SO->FileType = PLIV_VEC;
  SO->FileFormat = format;
  if (!PLIV_VEC_Read(names, SO)) {
    PLIV_SLP_Err("Failed to read 1D file");
    return false;
  }
  PLIV_PATH_FILE c = PLIV_StripPath(names->coord_name), t = PLIV_StripPath(names->topo_name);
  std::free(SO->Name_coord.Path);
  std::free(SO->Name_coord.FileName);
  std::free(SO->Name_topo.Path);
  std::free(SO->Name_topo.FileName);
  SO->Name_coord.Path = c.Path;
  SO->Name_coord.FileName = c.FileName;
  SO->Name_topo.Path = t.Path;
  SO->Name_topo.FileName = t.FileName;
  give_hash_id(SO, std::string(names->coord_name) + names->topo_name);
  attach_volume_parent(SO, vp_name);
  return true;
}

// A SureFit surface from its coordinate, topology and parameter files.
bool read_surefit(PLIV_SurfaceObject *SO, const PLIV_CoordTopoNames *names, int format, const char *vp_name) {
  PLIV_SureFitSurface *SF = PLIV_New_SureFit();
  if (SF == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SF\n", kEngine);
    return false;
  }
  SO->FileType = PLIV_SUREFIT;
  SO->FileFormat = format;
  bool ok = PLIV_SureFit_Read_Coord(names->coord_name, SF);
  if (!ok) std::fprintf(stderr, "Error %s: Failed in PLIV_SureFit_Read_Coord.\n", kEngine);
  if (ok) {
    SO->N_Node = SF->N_Node;
    SO->NodeDim = 3;
    SO->NodeList = SF->NodeList;
    SF->NodeList = nullptr;
    ok = PLIV_SureFit_Read_Topo(names->topo_name, SF);
    if (!ok) std::fprintf(stderr, "Error %s: Failed in PLIV_SureFit_Read_Topo.\n", kEngine);
  }
  if (ok && names->param_name[0] != '\0' && !PLIV_Read_SureFit_Param(names->param_name, SF))
    std::fprintf(stderr, "Error %s: Failed in PLIV_Read_SureFit_Param.\n", kEngine);
  if (ok && names->param_name[0] == '\0' && vp_name && vp_name[0] != '\0') {
    static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
    PLIV_SL_Note("Volume Parent specified without .param file.\nBe sure surface and volume line up.\n");
  }
  if (ok) {
    SO->N_FaceSet = SF->N_FaceSet;
    SO->FaceSetDim = 3;
    SO->FaceSetList = SF->FaceSetList;
    SF->FaceSetList = nullptr;
    PLIV_PATH_FILE c = PLIV_StripPath(names->coord_name), t = PLIV_StripPath(names->topo_name);
    std::free(SO->Name_coord.Path);
    std::free(SO->Name_coord.FileName);
    std::free(SO->Name_topo.Path);
    std::free(SO->Name_topo.FileName);
    SO->Name_coord.Path = c.Path;
    SO->Name_coord.FileName = c.FileName;
    SO->Name_topo.Path = t.Path;
    SO->Name_topo.FileName = t.FileName;
    give_hash_id(SO, std::string(names->coord_name) + names->topo_name);
    SO->PLIV_VolPar_Aligned = 0;
    PLIV_SureFitAC ac{};
    for (int a = 0; a < 3; ++a) {
      ac.AC_WholeVolume[a] = SF->AC_WholeVolume[a];
      ac.AC[a] = SF->AC[a];
    }
    ac.caret_version = SF->caret_version;
    if (vp_name && vp_name[0] != '\0') {
      SO->VolPar = PLIV_VolPar_Attr(vp_name);
      if (SO->VolPar == nullptr)
        std::fprintf(stderr, "Error %s: Failed to load parent volume attributes.\n", kEngine);
      else
        SO->PLIV_VolPar_Aligned = PLIV_Align_to_VolPar(SO, &ac) ? 1 : 0;
    } else if (ac.caret_version >= 5.2f) {
      // Without a volume parent only newer Caret coordinates can be aligned:
      // older ones need the parent's grid, so they stay as read.
      SO->PLIV_VolPar_Aligned = PLIV_Align_to_VolPar(SO, &ac) ? 1 : 0;
    }
    SO->normdir = static_cast<int>(SF->tag_version) == 1 ? 1 : -1;
  }
  if (!PLIV_Free_SureFit(SF)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Free_SureFit.\n", kEngine);
    return false;
  }
  return ok;
}

}  // namespace

PLIV_SurfaceObject *PLIV_Load_Surface_Object_eng(const void *name, int type, int format, const char *vp_name,
                                                 int debug) {
  static const char FuncName[] = {"PLIV_Load_Surface_Object_eng"};
  if (name == nullptr) {
    PLIV_SL_Err("NULL surface name");
    return nullptr;
  }
  const bool two_files = type == PLIV_SUREFIT || type == PLIV_VEC;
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
  if (template_surface) {
    type = guess;
  } else if (type <= 0 && guess > type) {
    PLIV_SL_Note("Surface type not specified.\nFormat appears to be %s\nbased on filename extension.\n",
                 PLIV_SurfaceTypeString(guess));
    type = guess;
  } else if (guess > 0 && guess != type) {
    PLIV_SL_Warn(
        "Warning Warning ZRK!!!\nSurface file name's (%s) extension indicates a\nsurface of type %s and conflicts "
        "with specified\ntype of %s.\nFunction will attempt to proceed as if type is\n%s.\n",
        file.c_str(), PLIV_SurfaceTypeString(guess), PLIV_SurfaceTypeString(type), PLIV_SurfaceTypeString(type));
  }
  if (type < 1 || type > 15 || type == PLIV_CMAP_SURF) {
    PLIV_error_message(FuncName, "SO_FileType not supported", 0);
    return nullptr;
  }

  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  const char *vpn = have_vp ? vp.c_str() : nullptr;
  bool ok = false;
  switch (type) {
    case PLIV_FREE_SURFER:
    case PLIV_FREE_SURFER_PATCH: ok = read_freesurfer(SO, file.c_str(), type, format, vpn, debug); break;
    case PLIV_GIFTI:
      ok = read_gifti(SO, file.c_str(), vpn);
      if (ok) SO->normdir = PLIV_SurfNormDir(SO);
      break;
    case PLIV_PREDEFINED: ok = build_predefined(&SO, file.c_str(), vpn); break;
    case PLIV_PLY:
    case PLIV_STL:
    case PLIV_OBJ_MESH:
    case PLIV_MNI_OBJ:
    case PLIV_BYU:
    case PLIV_BRAIN_VOYAGER:
    case PLIV_OPENDX_MESH: ok = read_one_file(SO, file.c_str(), type, vpn); break;
    case PLIV_VEC: ok = read_vec(SO, names, format, vpn); break;
    case PLIV_SUREFIT: ok = read_surefit(SO, names, format, vpn); break;
    case PLIV_GENERIC_INVENTOR: ok = read_inventor(SO, file.c_str(), format, debug); break;
    default:
      PLIV_SL_Err("Cannot read %s: surfaces of type %s have no reader.", file.c_str(), PLIV_SurfaceTypeString(type));
      break;
  }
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

