/*
 * Turns a filled specification record into registered surface objects, resolving the references
 * between its entries on the way. PLIV_LoadSpec_eng runs over the entries twice, because an entry
 * that maps onto another can only be linked once that other surface is registered. The passes
 * communicate through spec->IDcode: load_domain_parent stores the identifier of what it
 * registered, and load_mappable looks its parent up by that identifier. These pointers are
 * borrowed from the surface objects, so they must be cleared or redirected before an object is
 * freed. Until registration a failing step frees its surface here; afterwards the surface stays in
 * the vector.
 */
#include "surface/loading/surface_list_registry_loading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "surface/datasets/object_type_names.h"
#include "surface/loading/auto_datasets.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/loading/surface_list_report.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/plain_report.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_metrics.h"

namespace {

const char kLoadSpec[] = "PLIV_LoadSpec_eng";
int g_verb = 0;

// Gives null for a null id or a null count as well as for an unknown identifier, so callers can
// pass an IDcode slot that was never filled.
PLIV_SurfaceObject *find_registered(PLIV_DO *dov, const int *N_dov, const char *id) {
  const PLIV_ObjectRegistry &r = PLIV_object_registry();
  return id && N_dov ? r.find_surface(dov, *N_dov, id) : nullptr;
}

bool add_surface(PLIV_DO *dov, int *N_dov, PLIV_SurfaceObject *SO) {
  const PLIV_ObjectRegistry &r = PLIV_object_registry();
  return N_dov && r.add(dov, N_dov, SO, SO->do_type, 2);
}

std::string entry_name(const PLIV_SurfSpecFile *spec, int i) {
  std::string name = spec->SurfFileName[i][0] ? spec->SurfFileName[i]
                     : spec->CoordFile[i][0]  ? spec->CoordFile[i]
                                              : "NULL??";
  return name + " " + spec->TopoFile[i];
}

// Looks for the word inside the value instead of comparing the whole text, because
// PLIV_CheckOnSpecFile writes the directory in front of it, as in "./SAME". Both passes split the
// entries by this one test, so an entry is handled in exactly one of them.
bool is_own_parent(const PLIV_SurfSpecFile *spec, int i) {
  return PLIV_iswordin(spec->LocalDomainParent[i], "SAME") == 1;
}

PLIV_SurfaceObject *load_entry(PLIV_SurfSpecFile *spec, int i, const char *vp_name, int debug) {
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  // The entry's own volume parent wins over the caller's vp_name, which is only the fallback for
  // an empty field.
  const char *vp = spec->VolParName[i][0] ? spec->VolParName[i] : vp_name;
  PLIV_SurfaceObject *SO = PLIV_Load_Spec_Surf_unregistered(spec, i, vp, debug);
  if (SO == nullptr) PLIV_SL_Err("Failed to read surface.");
  return SO;
}

// A different file that carries a registered identity gets an identity of
// its own, derived from its file name.
void settle_identity_clash(PLIV_SurfaceObject *SO, PLIV_DO *dov, const int *N_dov) {
  // This must run before the caller stores SO->idcode_str in the record, since the string may be
  // freed and replaced below. If both objects carry the same file name, or a name cannot be had,
  // the identifier is kept and the caller then treats SO as a duplicate.
  PLIV_SurfaceObject *old = find_registered(dov, N_dov, SO->idcode_str);
  if (old == nullptr) return;
  char *a = PLIV_SurfaceFileName(old, true), *b = PLIV_SurfaceFileName(SO, true);
  if (a && b && std::strcmp(a, b) != 0) {
    // The new identifier is made from the file name and the old identifier together: file "b.asc"
    // with identifier "X1" gives the text "b.asc_X1". Only if no hash comes back is an identifier
    // filled into a fresh 50-byte buffer.
    const std::string text = std::string(b) + "_" + SO->idcode_str;
    char *id = UNIQ_hashcode(text.c_str());
    if (id == nullptr) {
      id = static_cast<char *>(std::malloc(50));
      if (id) UNIQ_idcode_fill(id);
    }
    if (id) {
      std::free(SO->idcode_str);
      SO->idcode_str = id;
    }
  }
  std::free(a);
  std::free(b);
}

// Releases a surface dropped as a copy of a registered one.
bool free_duplicate(PLIV_SurfaceObject *SO) {
  if (PLIV_Free_Surface_Object(SO)) return true;
  std::fprintf(stderr, "Error %s: Error freeing SO.\n", kLoadSpec);
  return false;
}

void auto_load(PLIV_SurfaceObject *SO) {
  if (PLIV_isEnv("PLIV_AutoLoad_Matching_Dset", "YES")) (void)PLIV_AutoLoad_SO_Dsets(SO);
}

// Pass 1 for entry i: false when the whole call must fail.
bool load_domain_parent(PLIV_SurfSpecFile *spec, int i, PLIV_DO *dov, int *N_dov, const char *vp_name, int debug,
                        DList *DsetList) {
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  if (g_verb || debug)
    std::fprintf(stderr, "\nvvvvvvvvvvvvvvvvvvvvvvvvvvvv\nSurface #%d/%d(Local Domain Parent), loading ...\n", i + 1,
                 spec->N_Surfs);
  PLIV_SurfaceObject *SO = load_entry(spec, i, vp_name, debug);
  if (SO == nullptr) return false;
  settle_identity_clash(SO, dov, N_dov);
  // Borrowed, not copied: the slot is valid only while SO keeps this string, so each path below
  // that frees SO changes the slot first.
  spec->IDcode[i] = SO->idcode_str;
  if (PLIV_SurfaceObject *reg = find_registered(dov, N_dov, SO->idcode_str)) {
    PLR_Err("Surface %s (id %s) is in dov already as %s!\n", entry_name(spec, i).c_str(), SO->idcode_str,
            reg->Label ? reg->Label : "");
    // Points the slot at the surface already registered, so entries that name this one as their
    // domain parent still find it in pass 2 after SO is gone.
    spec->IDcode[i] = reg->idcode_str;
    return free_duplicate(SO);
  }
  const bool prepared = PLIV_loading_upcalls().prep_add_mappable_SO(SO, dov, N_dov, debug, DsetList);
  if (!prepared) {
    PLIV_SL_Err("Failed in PLIV_PrepAddmappableSO.");
    // The preparation hook may fail before or after it registered SO. If the vector holds SO, it
    // must not be freed here and the slot stays valid; otherwise SO is still ours, so the slot is
    // cleared and the object released.
    if (find_registered(dov, N_dov, SO->idcode_str) != SO) {
      spec->IDcode[i] = nullptr;
      PLIV_Free_Surface_Object(SO);
    }
    return false;
  }
  // From here on SO belongs to the vector, so a failing label dataset ends the load without
  // freeing it. A failing node marker is only reported.
  if (spec->LabelDset[i][0] && !PLIV_loading_upcalls().load_label_dset(spec->LabelDset[i], SO)) {
    PLR_Err("Failed to read %s\n", spec->LabelDset[i]);
    return false;
  }
  if (spec->NodeMarker[i][0] && !PLIV_loading_upcalls().load_node_marker(SO, spec->NodeMarker[i]))
    PLR_Err("Failed to loa NodeMarker %s onto %s\nPlodding on nonetheless.\n", spec->NodeMarker[i],
            SO->Label ? SO->Label : "");
  auto_load(SO);
  return true;
}

// Pass 2 for entry i.
bool load_mappable(PLIV_SurfSpecFile *spec, int i, PLIV_DO *dov, int *N_dov, const char *vp_name, int debug,
                   DList *DsetList) {
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  if (g_verb || debug)
    std::fprintf(stderr,
                 "\nvvvvvvvvvvvvvvvvvvvvvvvvvvvv\nSurface #%d/%d (mappable via Local Domain Parent), loading ...\n",
                 i + 1, spec->N_Surfs);
  PLIV_SurfaceObject *SO = load_entry(spec, i, vp_name, debug);
  if (SO == nullptr) return false;
  if (find_registered(dov, N_dov, SO->idcode_str)) {
    std::fprintf(stderr, "Error %s: Surface %d is specified more than once.\nMultiple copies ignored.\n", kLoadSpec, i);
    return free_duplicate(SO);
  }
  spec->IDcode[i] = SO->idcode_str;
  if (SO->MeshAxis == nullptr) {
    SO->MeshAxis = PLIV_Alloc_Axis("Surface Mesh Axis", AO_type);
    if (SO->MeshAxis == nullptr) {
      std::fprintf(stderr, "Error %s: Error Allocating axis\n", kLoadSpec);
      // SO is not registered yet, so it is freed here, and the slot is cleared first so that it
      // does not keep pointing into the freed object.
      spec->IDcode[i] = nullptr;
      PLIV_Free_Surface_Object(SO);
      return false;
    }
  }
  PLIV_MeshAxisStandard(SO->MeshAxis, SO);
  SO->ShowMeshAxis = 0;
  if (!add_surface(dov, N_dov, SO)) {
    std::fprintf(stderr, "Error %s: Error Adding DO\n", kLoadSpec);
    spec->IDcode[i] = nullptr;
    PLIV_Free_Surface_Object(SO);
    return false;
  }
  // Finds the first entry with a coordinate, topology or surface file name exactly equal to the
  // parent's name. For the parent "./a.asc" and SurfFileName[0] "./a.asc", j becomes 0. The name
  // cannot be empty here, because pass 1 turned empty values into "SAME"; an empty one would match
  // any unused name field.
  const char *ldp = spec->LocalDomainParent[i];
  int j = -1;
  for (int k = 0; k < spec->N_Surfs && j < 0; ++k)
    if (std::strcmp(spec->CoordFile[k], ldp) == 0 || std::strcmp(spec->TopoFile[k], ldp) == 0 ||
        std::strcmp(spec->SurfFileName[k], ldp) == 0)
      j = k;
  PLIV_SurfaceObject *parent = nullptr;
  // The entry being found is not enough: its surface must also be registered under IDcode[j]. That
  // holds for parents loaded in pass 1, but not for an entry of this pass that comes later in the
  // list. In that case the record is printed and loading goes on with a null parent.
  if (j >= 0 && (parent = find_registered(dov, N_dov, spec->IDcode[j]))) {
    std::free(SO->LocalDomainParentID);
    // The surface gets its own copy, unlike the borrowed pointers in spec->IDcode, since it frees
    // the previous value itself.
    SO->LocalDomainParentID = PLIV_copy_string(parent->idcode_str);
    if (SO->LocalDomainParentID == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to allocate for SO->LocalDomainParentID. \nThat is pretty bad.\n",
                   FuncName);
      return false;
    }
  } else if (j >= 0) {
    std::fprintf(stderr, "MappingRef unavailable, that should not happen here.\n");
    if (!PLIV_ShowSpecStruct(spec, stdout, 3)) {
      // The load fails here instead of ending the program: the caller decides.
      PLIV_SL_Err("Failed in PLIV_ShowSpecStruct\n");
      return false;
    }
  } else if (debug) {
    PLIV_S_Warn("MappingRef field unavailable for %s in spec file, You might have problems linking to volume.\n",
                SO->Label ? SO->Label : "");
  }
  (void)PLIV_loading_upcalls().mappable_extras(SO, parent);
  // A null parent is allowed here, as in PLIV_PrepAddMappableSOWithoutViewer. SO is already
  // registered, so a failure returns without freeing it.
  if (!PLIV_Mensoral_eng(SO, "EdgeList, MemberFace", parent, debug, DsetList)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", kLoadSpec);
    return false;
  }
  if (spec->LabelDset[i][0])
    PLR_Note(
        "Label dsets should only be attached to \nsurfaces with LocalDomainParent = SAME).\nLabelDset %s is ignored.\n",
        spec->LabelDset[i]);
  if (spec->NodeMarker[i][0])
    PLR_Note("Will need to load NodeMarker %s for non mappable %s\n", spec->NodeMarker[i], SO->Label ? SO->Label : "");
  auto_load(SO);
  return true;
}

}  // namespace

// The metrics come first and registration happens only if they succeed. After a failure SO is
// therefore not in the vector, which is how load_domain_parent knows that it has to free it.
bool PLIV_PrepAddMappableSOWithoutViewer(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList) {
  return PLIV_Mensoral_eng(SO, "EdgeList, MemberFace", nullptr, debug, DsetList) && add_surface(dov, N_dov, SO);
}

bool PLIV_LoadSpec_eng(PLIV_SurfSpecFile *spec, PLIV_DO *dov, int *N_dov, const char *vp_name, int debug,
                       DList *DsetList) {
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  // A count of -1 marks a record fresh from allocation and is refused; a count of 0 is accepted
  // and goes straight to the extra objects.
  if (spec == nullptr || spec->N_Surfs < 0) {
    PLIV_SL_Err("NULL or empty specification record");
    return false;
  }
  if (debug) PLR_Note("Expecting to read %d surfaces, %d DOs.\n", spec->N_Surfs, spec->N_ExtraDOs);
  for (int i = 0; i < spec->N_Surfs; ++i) {
    // The default is written into the record itself, so the own-parent test below and the one in
    // pass 2 both see it.
    if (spec->LocalDomainParent[i][0] == '\0') {
      if (debug)
        PLR_Warn(
            "MappingRef field unavailable for %s in spec file, Assuming MappingRef = SAME\nYou might have "
            "problems linking to volume.\n",
            entry_name(spec, i).c_str());
      std::snprintf(spec->LocalDomainParent[i], PLIV_SPEC_NAME_SIZE, "SAME");
    }
    if (!is_own_parent(spec, i)) continue;
    if (!load_domain_parent(spec, i, dov, N_dov, vp_name, debug, DsetList)) return false;
  }
  // Starts only when pass 1 is through the whole list, so a parent may stand after its dependents
  // in the file.
  for (int i = 0; i < spec->N_Surfs; ++i)
    if (!is_own_parent(spec, i) && !load_mappable(spec, i, dov, N_dov, vp_name, debug, DsetList)) return false;
  for (int k = 0; k < spec->N_ExtraDOs; ++k) {
    PLIV_loading_upcalls().load_extra_do(spec->ExtraDOKind[k], spec->ExtraDOName[k], dov, N_dov);
  }
  return true;
}

bool PLIV_LoadSpec(PLIV_SurfSpecFile *spec, PLIV_DO *dov, int *N_dov, const char *vp_name) {
  return PLIV_LoadSpec_eng(spec, dov, N_dov, vp_name, 1, PLIV_Mensoral_dset_list());
}

void PLIV_LoadSpec_set_verb(int v) { g_verb = v; }
int PLIV_LoadSpec_get_verb(void) { return g_verb; }
