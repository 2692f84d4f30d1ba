/*
 * Fills a surface from the files of one load call, with one reader per file type behind a common
 * signature. Most one-file types run their format's parser and pass the result to a shared
 * finishing step, which gives the identifier and then attaches the volume parent. Types with two
 * files, or with a mesh structure of their own in between, do those steps by hand. Where a reader
 * sets the normal direction, it does so after the mesh is loaded, since some types work it out
 * from the finished surface. A false return can leave the surface partly filled, and these readers
 * do not release it.
 */
#include "surface/formats/surface_type_reads.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/formats/brainvoyager_surfaces.h"
#include "surface/formats/byu_surfaces.h"
#include "surface/formats/freesurfer_surfaces.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/formats/obj_surfaces.h"
#include "surface/formats/opendx_surfaces.h"
#include "surface/formats/ply_surfaces.h"
#include "surface/formats/stl_surfaces.h"
#include "surface/formats/surefit_surfaces.h"
#include "surface/formats/vec_surfaces.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/inventor_surfaces.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"

namespace {

// The readers speak as the loading engine that calls them.
const char FuncName[] = "PLIV_Load_Surface_Object_eng";

// Takes over the two strings PLIV_StripPath returns and frees the ones dst held, so those must be
// null or from malloc. The split comes before the frees, which keeps fname readable even if it
// points into dst.
void set_name(PLIV_FileName *dst, const char *fname) {
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  std::free(dst->Path);
  std::free(dst->FileName);
  dst->Path = pf.Path;
  dst->FileName = pf.FileName;
}

// A message formatted with one file name and cut to 2516 characters.
std::string cut_message(const char *fmt, const char *file) {
  char text[2517];
  std::snprintf(text, sizeof text, fmt, file);
  return text;
}

// The coordinate and topology names of a two-file surface.
void set_two_names(PLIV_SurfaceObject *SO, const PLIV_SurfFileNames *names) {
  set_name(&SO->Name_coord, names->coord_name);
  set_name(&SO->Name_topo, names->topo_name);
}

// The identifier of a surface read from a file: the hash of text, so the
// same name always gives the same code.  Kept when the reader set one.
void give_hash_id(PLIV_SurfaceObject *SO, const std::string &text) {
  // An identifier already present brings a message but does not fail the load, as nothing is
  // returned to the caller.
  if (SO->idcode_str) {
    PLIV_S_Err("newcode pointer must be null");
    return;
  }
  SO->idcode_str = UNIQ_hashcode(text.c_str());
}

// Polygons of more than three nodes become fans of triangles (0, k, k + 1):
// kept as 4-node faces, they would be refused or misread after loading by
// the mesh check, the edge list and the writers, which take three a face.
bool polygons_to_triangles(PLIV_SurfaceObject *SO, const char *file) {
  const int d = SO->FaceSetDim;
  if (d <= 3 || !SO->FaceSetList) return true;
  // A face of d nodes gives d - 2 triangles, so 10 faces of 4 nodes become 20. One d holds for the
  // whole list; the product is taken in size_t so that it cannot overflow int before the test
  // below.
  const size_t nt = static_cast<size_t>(SO->N_FaceSet) * (d - 2);
  // The limit is a third of INT32_MAX because three node indices are stored per triangle, and both
  // the triangle count and the length of the list must still fit an int.
  if (nt > static_cast<size_t>(INT32_MAX / 3)) {
    PLIV_SL_Err("Surface %s: too many triangles once its polygons are split.", file);
    return false;
  }
  // The extra byte keeps the request above zero when there are no faces, so a null result can only
  // mean that memory ran out.
  int *tri = static_cast<int *>(std::malloc(3 * nt * sizeof(int) + 1));
  if (!tri) {
    PLIV_SL_Err("Failed to allocate for the triangles of %s", file);
    return false;
  }
  size_t t = 0;
  for (int f = 0; f < SO->N_FaceSet; ++f) {
    const int *p = SO->FaceSetList + static_cast<size_t>(f) * d;
    // For d = 4 and nodes 5 6 7 8, k = 1 gives (5, 6, 7) and k = 2 gives (5, 7, 8), then the loop
    // ends. Each triangle keeps the polygon's winding, so its normal does not flip.
    for (int k = 1; k + 1 < d; ++k, ++t) {
      tri[3 * t] = p[0];
      tri[3 * t + 1] = p[k];
      tri[3 * t + 2] = p[k + 1];
    }
  }
  // The old list goes only once the new one is full, so the refusals above leave the surface as it
  // was. List, count and dimension must change together, as readers of the list step through it by
  // FaceSetDim.
  std::free(SO->FaceSetList);
  SO->FaceSetList = tri;
  SO->N_FaceSet = static_cast<int>(nt);
  SO->FaceSetDim = 3;
  PLIV_SL_Note("Polygons of %d nodes in %s were split into %zu triangles.", d, file, nt);
  return true;
}

// The steps every one-file mesh reader shares: the reader's failure
// message (none when reader_name is null), the identifier (unless the
// reader gave one) and the volume parent.
bool finish_one_file(PLIV_SurfaceObject *SO, const PLIV_SurfaceReadCall &call, bool ok, const char *reader_name,
                     bool hash_id = true, bool headed = false) {
  // The parser has already run when this is entered, because its result arrives as the argument
  // ok. On failure neither an identifier nor a volume parent is given.
  if (!ok) {
    if (reader_name) std::fprintf(stderr, "Error %s: Failed in %s.\n", FuncName, reader_name);
    return false;
  }
  if (hash_id) give_hash_id(SO, call.file);
  call.attach_volume_parent(SO, call.vp_name, headed);
  return true;
}

}  // namespace

// Parses into a temporary FreeSurfer mesh and moves its arrays into the surface without copying
// them. Once FS exists, every way out has to release it.
bool PLIV_read_freesurfer_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const char *file = call.file;
  int format = call.format;
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  if (FS == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for FS\n", FuncName);
    return false;
  }
  set_name(&SO->Name, file);
  SO->FileType = call.type;
  SO->FileFormat = format;
  SO->NodeDim = 3;
  if (call.debug >= 2) std::fprintf(stderr, "-- optimization appeasement message\n");
  bool ok = false;
  if (format == PLIV_BINARY_BE) {
    ok = PLIV_FreeSurfer_ReadBin_eng(file, FS, call.debug);
  } else if (format == PLIV_ASCII) {
    ok = PLIV_FreeSurfer_Read_eng(file, FS, call.debug);
  } else {
    // Only big-endian binary and ASCII get through; any other format code is refused before the
    // file is parsed.
    PLIV_SL_Err("Format not supported.");
    PLIV_Free_FreeSurfer(FS);
    return false;
  }
  if (!ok) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_FreeSurfer_Read.\n", FuncName);
    PLIV_Free_FreeSurfer(FS);
    return false;
  }
  if (call.debug >= 2) PLIV_Show_FreeSurfer(FS, nullptr);
  SO->N_Node = FS->N_Node;
  // The surface becomes the owner of the array. Clearing the pointer in FS keeps the release below
  // from freeing nodes the surface now uses; the triangle list is handled the same way.
  SO->NodeList = FS->NodeList;
  FS->NodeList = nullptr;
  SO->N_FaceSet = FS->N_FaceSet;
  SO->FaceSetList = FS->FaceSetList;
  FS->FaceSetList = nullptr;
  SO->FaceSetDim = 3;
  give_hash_id(SO, file);
  call.attach_volume_parent(SO, call.vp_name, false);
  SO->normdir = 1;
  // The release result decides the return value, so a failure here fails the load although the
  // surface is already filled.
  if (!PLIV_Free_FreeSurfer(FS)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Free_FreeSurfer.\n", FuncName);
    return false;
  }
  return true;
}

// Runs its steps under one ok flag instead of returning early, so that SF is released in a single
// place whether reading worked or not. SF gathers what the coordinate, topology and parameter
// files hold.
bool PLIV_read_surefit_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const PLIV_SurfFileNames *names = call.names;
  const char *vp_name = call.vp_name;
  PLIV_SureFitSurface *SF = PLIV_New_SureFit();
  if (SF == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SF\n", FuncName);
    return false;
  }
  SO->FileType = PLIV_SUREFIT;
  SO->FileFormat = call.format;
  bool ok = PLIV_SureFit_Read_Coord(names->coord_name, SF);
  if (!ok) std::fprintf(stderr, "Error %s: Failed in PLIV_SureFit_Read_Coord.\n", FuncName);
  if (ok) {
    SO->N_Node = SF->N_Node;
    SO->NodeDim = 3;
    SO->NodeList = SF->NodeList;
    SF->NodeList = nullptr;
    ok = PLIV_SureFit_Read_Topo(names->topo_name, SF);
    if (!ok) std::fprintf(stderr, "Error %s: Failed in PLIV_SureFit_Read_Topo.\n", FuncName);
  }
  // A parameter file that cannot be read is reported but leaves ok true, so the surface still
  // loads. An empty param_name means that none was given.
  if (ok && names->param_name[0] != '\0' && !PLIV_Read_SureFit_Param(names->param_name, SF))
    std::fprintf(stderr, "Error %s: Failed in PLIV_Read_SureFit_Param.\n", FuncName);
  if (ok && names->param_name[0] == '\0' && vp_name && vp_name[0] != '\0')
    PLIV_S_Note("Volume Parent specified without .param file.\nBe sure surface and volume line up.\n");
  if (ok) {
    SO->N_FaceSet = SF->N_FaceSet;
    SO->FaceSetDim = 3;
    SO->FaceSetList = SF->FaceSetList;
    SF->FaceSetList = nullptr;
    set_two_names(SO, names);
    give_hash_id(SO, std::string(names->coord_name) + names->topo_name);
    // This needs values held in SF, so it has to run before SF is released.
    call.attach_surefit_volume_parent(SO, SF->AC_WholeVolume, SF->AC, SF->caret_version, vp_name);
    // The cast drops any fraction, so a tag version of 1.5 counts as 1 and gives direction 1,
    // while 2 gives -1.
    SO->normdir = static_cast<int>(SF->tag_version) == 1 ? 1 : -1;
  }
  if (!PLIV_Free_SureFit(SF)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Free_SureFit.\n", FuncName);
    return false;
  }
  return ok;
}

// Goes through the file twice, once for coordinates and once for triangles, after checking that it
// exists and is a regular file. If the second pass fails, the surface keeps the nodes from the
// first.
bool PLIV_read_inventor_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const char *file = call.file;
  if (call.debug) std::printf("%s\n", file);
  set_name(&SO->Name, file);
  struct stat st {};
  if (stat(file, &st) != 0) {
    PLIV_error_message(FuncName, cut_message("File %s not found!", file).c_str(), 0);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {  // the word scan would never end on a device
    // The name is cut to 2400 characters here so that the rest of the sentence still fits inside
    // the 2516 that cut_message allows.
    PLIV_error_message(
        FuncName,
        cut_message("%.2400s is not a regular file: an OpenInventor surface is read from a file.", file).c_str(), 0);
    return false;
  }
  SO->FileType = PLIV_GENERIC_INVENTOR;
  SO->FileFormat = call.format;
  SO->NodeDim = 3;
  SO->NodeList = PLIV_IV_XYZextract(file, &SO->N_Node, 0);
  if (SO->NodeList == nullptr) {
    PLIV_error_message(FuncName, "PLIV_IV_XYZextract failed!", 0);
    return false;
  }
  SO->FaceSetList = PLIV_IV_FaceSetsextract(file, &SO->N_FaceSet);
  if (SO->FaceSetList == nullptr) {
    PLIV_error_message(FuncName, "PLIV_IV_FaceSetsextract failed!", 0);
    return false;
  }
  SO->FaceSetDim = 3;
  give_hash_id(SO, file);
  // The volume parent is ignored: such surfaces have none.
  SO->PLIV_VolPar_Aligned = 0;
  SO->normdir = 0;
  return true;
}

bool PLIV_read_ply_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const bool ok = PLIV_Ply_Read(call.file, SO);
  // Splitting runs only after a good read, and before the identifier and volume parent are given.
  // It reports its own failure, so the return is direct; going through finish_one_file would blame
  // PLIV_Ply_Read.
  if (ok && !polygons_to_triangles(SO, call.file)) return false;
  if (!finish_one_file(SO, call, ok, "PLIV_Ply_Read")) return false;
  SO->normdir = 0;
  return true;
}

bool PLIV_read_vec_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const PLIV_SurfFileNames *names = call.names;
  // Both files are looked for before parsing, so a missing one is reported by name rather than as
  // a general read failure.
  for (const char *f : {names->coord_name, names->topo_name}) {
    if (!PLIV_filexists(f)) {
      std::fprintf(stderr, "Error %s: Could not find %s\n", FuncName, f);
      return false;
    }
  }
  SO->FileType = PLIV_VEC;
  SO->FileFormat = call.format;
  if (!PLIV_VEC_Read(names, SO)) {
    PLIV_SLP_Err("Failed to read 1D file");
    return false;
  }
  set_two_names(SO, names);
  give_hash_id(SO, std::string(names->coord_name) + names->topo_name);
  call.attach_volume_parent(SO, call.vp_name, false);
  return true;
}

bool PLIV_read_brainvoyager_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_BrainVoyager_Read(call.file, SO, 1, 1), "PLIV_BrainVoyager_Read")) return false;
  // The flag is read after finish_one_file has attached the volume parent, so the direction
  // follows the alignment state left by that step. Moving this line up could pick the other sign.
  SO->normdir = SO->PLIV_VolPar_Aligned ? 1 : -1;
  return true;
}

bool PLIV_read_opendx_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_OpenDX_Read_SO(call.file, SO), "PLIV_OpenDX_Read_SO")) return false;
  SO->normdir = -1;
  return true;
}

bool PLIV_read_byu_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_BYU_Read(call.file, SO), "PLIV_BYU_Read")) return false;
  // The direction is worked out from the loaded mesh instead of being fixed for the type, so this
  // must follow a successful read.
  SO->normdir = PLIV_SurfNormDir(SO);
  return true;
}

bool PLIV_read_gifti_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_GIFTI_Read(call.file, SO), "PLIV_GIFTI_Read")) return false;
  SO->normdir = PLIV_SurfNormDir(SO);
  return true;
}

bool PLIV_read_mni_obj_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_MNI_OBJ_Read(call.file, SO), "PLIV_MNI_OBJ_Read")) return false;
  SO->normdir = 0;
  return true;
}

// Hands the builder the caller's own pointer, so the builder may put a different surface there.
// That is why the code below goes through *SO again instead of a copy taken at the start. No
// identifier is made from the name here.
bool PLIV_read_predefined_surface(PLIV_SurfaceObject **SO, const PLIV_SurfaceReadCall &call) {
  if (!call.build_predefined(SO, call.file)) return false;
  set_name(&(*SO)->Name, call.file);
  (*SO)->FileType = PLIV_PREDEFINED;
  call.attach_volume_parent(*SO, call.vp_name, false);
  (*SO)->normdir = 1;
  return true;
}

bool PLIV_read_obj_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  const bool ok = PLIV_OBJ_Read_SO(call.file, SO, nullptr);  // sets the identifier
  if (!ok) PLIV_S_Err("Failed to read %s", call.file);
  // The null reader name avoids a second failure message after the one just printed, and the first
  // flag, false, skips the hash so that the reader's identifier stays.
  if (!finish_one_file(SO, call, ok, nullptr, false, true)) return false;
  SO->normdir = -1;
  return true;
}

bool PLIV_read_stl_surface(PLIV_SurfaceObject **pSO, const PLIV_SurfaceReadCall &call) {
  PLIV_SurfaceObject *SO = *pSO;
  if (!finish_one_file(SO, call, PLIV_STL_Read(call.file, SO), "PLIV_STL_Read")) return false;
  SO->normdir = 0;
  return true;
}
