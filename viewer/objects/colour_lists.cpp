/*
 * Keeps, for each viewer, one record per displayed object with the object's mixed colours, four
 * floats per data point. PLIV_FillColorList adds a record sized by the object's kind, and
 * PLIV_GetColorListPtr allocates the floats when they are first wanted, in gray. The remix
 * functions mark records whose colours must be mixed again, finding them through the viewer's
 * registered objects. Records are found by identifier code, and entries 0 to N_ColList - 1 of
 * ColList are in use. An object must be findable by its code before its floats can be made.
 */
#include "viewer/objects/colour_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/slot_owners.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"

namespace {

// The source of a kind without its own: the object cannot have a colour list.
bool no_colour_list(const void *ado, int *, const char **) {
  static const char FuncName[] = {"PLIV_ADO_FillColorList_Params"};
  const int t = PLIV_ADO_type(ado);
  PLR_Err("Not ready for type %d (%s)\n", t, PLIV_ObjectTypeCode2ObjectTypeName(t));
  return false;
}

// The fallback fills every kind, so a source can be called without a null test.
constexpr PLIV_ColorListParamsSources kNoSources =
    ORNU_record_filled_with(&PLIV_ColorListParamsSources::by_kind, &no_colour_list);
// constinit makes the table ready before any dynamic initialisation, so other files may install
// sources from their own static initialisers.
constinit PLIV_ColorListParamsSources g_params = kNoSources;

// Kinds whose second registration keeps the record it has.
bool shares_record(int t) {
  return t == VO_type || t == ANY_DSET_type || t == GDSET_type || t == TRACT_type || t == MASK_type || t == CDOM_type;
}

// A linear search that passes over empty slots. Both sv->ColList and idcode must be non-null; the
// callers test them.
int find_record(const PLIV_SurfaceViewer *sv, const char *idcode) {
  for (int i = 0; i < sv->N_ColList; ++i) {
    const PLIV_ColorListStruct *cl = sv->ColList[i];
    if (cl && cl->idcode_str && std::strcmp(cl->idcode_str, idcode) == 0) return i;
  }
  return -1;
}

// Shared by the two public getters, which pass their own FuncName for the messages. A null viewer
// or a missing list counts as not found.
PLIV_ColorListStruct *lookup(PLIV_SurfaceViewer *sv, const char *idcode, const char *FuncName) {
  if (idcode == nullptr) {
    PLR_Err("DO_idstr is NULL, this should not be.");
    return nullptr;
  }
  const int i = sv && sv->ColList ? find_record(sv, idcode) : -1;
  if (i < 0) {
    PLR_Err("DO_idstr %s was not found.\n", idcode);
    return nullptr;
  }
  return sv->ColList[i];
}

}  // namespace

const PLIV_ColorListParamsSources &PLIV_color_list_params_sources(void) { return g_params; }

void PLIV_install_color_list_params_sources(const PLIV_ColorListParamsSources &sources) {
  // Null entries in the given table become the fallback, so a caller need fill in just the kinds
  // it serves.
  PLIV_ColorListParamsSources r = ORNU_with_defaults(sources, kNoSources);
  ORNU_check_slot_owners("PLIV_install_color_list_params_sources", "object kind",
                         &PLIV_ColorListParamsSources::by_kind, g_params, r, kNoSources);
  r.by_kind[SO_type] = no_colour_list;  // surfaces are answered without a source
  g_params = r;
}

const PLIV_ColorListParamsSources &PLIV_default_color_list_params_sources(void) { return kNoSources; }

namespace {

// The headless answer: a graph link has no dataset, which makes PLIV_FillColorList refuse it.
void *no_dataset(const void *) { return nullptr; }

constexpr PLIV_GraphLinkDatasetHooks kHeadlessLinks = {no_dataset};
PLIV_GraphLinkDatasetHooks g_links = kHeadlessLinks;

}  // namespace

const PLIV_GraphLinkDatasetHooks &PLIV_graph_link_dataset_hooks(void) { return g_links; }

void PLIV_install_graph_link_dataset_hooks(const PLIV_GraphLinkDatasetHooks &hooks) {
  g_links = ORNU_with_defaults(hooks, kHeadlessLinks);
}

bool PLIV_ADO_FillColorList_Params(const void *ado, int *N_points, const char **idcode) {
  if (ado == nullptr || N_points == nullptr || idcode == nullptr) return false;
  *N_points = -1;
  *idcode = nullptr;
  const int t = PLIV_ADO_type(ado);
  if (t == SO_type) {
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(ado);
    *N_points = SO->N_Node;
    *idcode = SO->idcode_str;
    return true;
  }
  // The range test keeps an unknown or negative type code from indexing outside the table; such a
  // type goes to the fallback, which reports it and returns false.
  const PLIV_ColorListParamsSource source = t >= 0 && t < N_DO_TYPES ? g_params.by_kind[t] : no_colour_list;
  return source(ado, N_points, idcode);
}

bool PLIV_FillColorList(PLIV_SurfaceViewer *sv, const void *ado) {
  static const char FuncName[] = {"PLIV_FillColorList"};
  if (sv == nullptr || ado == nullptr) return false;
  if (sv->ColList == nullptr) {
    PLR_Err("sv->ColList is NULL, this should not be.");
    return false;
  }
  // A graph link is replaced by its dataset before the type is read, so the record carries the
  // dataset's code, and several links to one dataset share it. PLIV_SetRemixFlag relies on this.
  if (PLIV_ADO_type(ado) == GRAPH_LINK_type) {
    ado = g_links.graph_link_dataset(ado);
    if (ado == nullptr) {
      PLR_Err("GLDO without dset!");
      return false;
    }
  }
  const int t = PLIV_ADO_type(ado);
  int N_points = -1;
  const char *idcode = nullptr;
  if (!PLIV_ADO_FillColorList_Params(ado, &N_points, &idcode)) {
    PLR_Err("Failed to initialize variables");
    return false;
  }
  if (idcode == nullptr) {
    std::fprintf(stderr, "Error %s: idcode is NULL.\n", FuncName);
    return false;
  }
  // A second registration succeeds without a new record for the sharing kinds; for a surface it is
  // an error.
  if (find_record(sv, idcode) >= 0) {
    if (shares_record(t)) return true;
    PLR_Err(
        "idcode is already in sv->ColList, \nThis is an error for a SurfaceObject, though I doubt\nit is of serious "
        "consequence. Type is question is %s\nfor DO type %s\n",
        PLIV_ADO_sLabel(ado), PLIV_ObjectTypeCode2ObjectTypeName(t));
    return false;
  }
  if (sv->N_ColList >= PLIV_MAX_REGISTERED_DO) {
    PLIV_SL_Crit("sv->N_ColList >= PLIV_MAX_DISPLAYABLE_OBJECTS");
    return false;
  }
  // New records go into the slot just past the last one, which must be empty. The removal code
  // nulls the slots it vacates to keep this true.
  if (sv->ColList[sv->N_ColList]) {
    PLR_Err("sv->ColorList[%d] is not NULL. Cannot reallocate.\nnot expecting this scenario at this stage",
                sv->N_ColList);
    return false;
  }
  // A volume has one set of colours for all viewers: later viewers link to the first viewer's
  // record instead of making their own. When the first viewer has none, or its floats cannot be
  // made, an ordinary record is created below.
  if (t == VO_type && PLIVg_SVv && PLIVg_N_SVv > 0 && sv != &PLIVg_SVv[0]) {
    PLIV_ColorListStruct *first = PLIV_GetColorListStruct(&PLIVg_SVv[0], idcode);
    if (first) {
      sv->ColList[sv->N_ColList++] = static_cast<PLIV_ColorListStruct *>(PLIV_LinkToPointer(first));
      return true;
    }
  }
  auto *cl = static_cast<PLIV_ColorListStruct *>(std::calloc(1, sizeof(PLIV_ColorListStruct)));
  if (cl == nullptr) {
    PLR_Err("Failed to allocate for idcode_str.");
    return false;
  }
  cl->LinkedPtrType = PLIV_LINKED_COLOR_LIST;
  // Four floats per point: 100 points give 400. PLIV_GetColorListPtr checks this number against
  // the object again before it allocates.
  cl->N_glar_floats = 4 * N_points;
  cl->idcode_str = strdup(idcode);
  if (cl->idcode_str == nullptr) {
    PLR_Err("Failed to allocate for idcode_str.");
    PLIV_Free_ColorList(cl);
    return false;
  }
  // An open viewer gets its floats at once, which requires the object to be registered or listed
  // already. For a closed one they wait until the colours are first asked for.
  if (sv->Open && PLIV_GetColorListPtr(cl) == nullptr) {
    PLR_Err("Failed to allocate for glar_ColorList.");
    PLIV_Free_ColorList(cl);  // the slot stays clear for the next addition
    return false;
  }
  sv->ColList[sv->N_ColList++] = cl;
  return true;
}

bool PLIV_EmptyColorList(PLIV_SurfaceViewer *sv, const char *idcode) {
  static const char FuncName[] = {"PLIV_EmptyColorList"};
  if (sv == nullptr || sv->ColList == nullptr) {
    PLR_Err("sv->ColList is NULL, this should not be.");
    return false;
  }
  // A null code empties the whole list. Clearing each slot matters because PLIV_FillColorList
  // refuses a slot that is not null.
  if (idcode == nullptr) {
    for (int i = 0; i < sv->N_ColList; ++i) {
      PLIV_Free_ColorList(sv->ColList[i]);
      sv->ColList[i] = nullptr;
    }
    sv->N_ColList = 0;
    return true;
  }
  const int i = find_record(sv, idcode);
  if (i < 0) {
    PLR_Err("item %s (%s) was not found, this should not be.\n", idcode, PLIV_DO_dbg_info(idcode));
    PLR_Note("Whence the unfound");
    DBG_print_stack(stderr);
    return false;
  }
  PLIV_Free_ColorList(sv->ColList[i]);
  // The last record fills the gap, so the order is not kept. With three records, removing index 0
  // moves index 2 there, clears slot 2 and leaves a count of 2. If the removed record is the last,
  // it is overwritten by itself and then cleared.
  sv->ColList[i] = sv->ColList[sv->N_ColList - 1];
  sv->ColList[sv->N_ColList - 1] = nullptr;
  --sv->N_ColList;
  return true;
}

PLIV_ColorListStruct *PLIV_GetColorListStruct(PLIV_SurfaceViewer *sv, const char *idcode) {
  static const char FuncName[] = {"PLIV_GetColorListStruct"};
  PLIV_ColorListStruct *cl = lookup(sv, idcode, FuncName);
  // Asking for the record also makes its floats, so a record returned from here has usable
  // colours; if they cannot be made the answer is null even though the record exists.
  if (cl == nullptr || PLIV_GetColorListPtr(cl) == nullptr) return nullptr;
  return cl;
}

float *PLIV_GetColorList(PLIV_SurfaceViewer *sv, const char *idcode) {
  static const char FuncName[] = {"PLIV_GetColorList"};
  PLIV_ColorListStruct *cl = lookup(sv, idcode, FuncName);
  return cl ? PLIV_GetColorListPtr(cl) : nullptr;
}

float *PLIV_GetColorListPtr(PLIV_ColorListStruct *cl) {
  static const char FuncName[] = {"PLIV_GetColorListPtr"};
  if (cl == nullptr || cl->idcode_str == nullptr) return nullptr;
  // Once made, the array is returned directly, with no new lookup or size check.
  if (cl->glar_ColorList_private) return cl->glar_ColorList_private;
  const void *ado = PLIV_whichADOg(cl->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  int N_points = -1;
  const char *idcode = nullptr;
  if (ado == nullptr) {  // datasets live in the common list
    int do_type = -1;
    ado = PLIV_find_any_object(cl->idcode_str, &do_type);
  }
  if (ado == nullptr || !PLIV_ADO_FillColorList_Params(ado, &N_points, &idcode)) {
    PLR_Err("Failed to initialize params");
    return nullptr;
  }
  // Guards against an object whose point count changed after the record was made: a record for 100
  // points holds 400, and an object now answering 120 would need 480. The request is refused and
  // nothing is allocated.
  if (4 * N_points != cl->N_glar_floats || N_points < 0) {
    PLR_Err("This should not happen: %d clashes with %d", N_points, cl->N_glar_floats);
    return nullptr;
  }
  // At least one float is requested, because calloc may return null for size zero and that would
  // look like a lack of memory.
  cl->glar_ColorList_private = static_cast<float *>(std::calloc(cl->N_glar_floats > 0 ? cl->N_glar_floats : 1, sizeof(float)));
  if (cl->glar_ColorList_private == nullptr) {
    PLR_Crit("Failed to allocate %d floats for glar_ColorList_private", cl->N_glar_floats);
    return nullptr;
  }
  if (!PLIV_BlankColorListStruct(cl)) {
    PLR_Err("Failed to fill with gray?!?");
    return nullptr;
  }
  // The gray is just a placeholder, so the record is flagged for mixing straight away.
  cl->Remix = 1;
  ++cl->RemixID;
  return cl->glar_ColorList_private;
}

bool PLIV_BlankColorListStruct(PLIV_ColorListStruct *cl) {
  static const char FuncName[] = {"PLIV_BlankColorListStruct"};
  if (cl == nullptr || cl->glar_ColorList_private == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  // Steps through whole groups of four: for 8 floats, i takes 0 and 4. The i + 3 bound keeps a
  // write from passing the end if the length were not a multiple of four.
  for (int i = 0; i + 3 < cl->N_glar_floats; i += 4) {
    float *c = cl->glar_ColorList_private + i;
    c[0] = c[1] = c[2] = 0.3f;
    c[3] = 1.0f;
  }
  return true;
}

bool PLIV_Free_ColorList(PLIV_ColorListStruct *cl) {
  if (cl == nullptr) return true;
  // While other holders are linked, just one link is given up and the memory stays. Either way the
  // caller must drop its pointer, as PLIV_EmptyColorList does by clearing or overwriting the slot.
  if (cl->N_links > 0) {
    PLIV_UnlinkFromPointer(cl);
    return true;
  }
  std::free(cl->idcode_str);
  std::free(cl->glar_ColorList_private);
  std::free(cl);
  return true;
}

bool PLIV_SetShownLocalRemixFlag(PLIV_SurfaceViewer *sv) {
  // A viewer without a list has nothing to flag, which counts as success, so PLIV_SetAllRemixFlag
  // can pass over viewers not yet set up.
  if (sv == nullptr || sv->ColList == nullptr) return true;
  for (int i = 0; i < sv->N_ColList; ++i)
    if (sv->ColList[i]) sv->ColList[i]->Remix = 1;
  return true;
}

bool PLIV_SetAllRemixFlag(PLIV_SurfaceViewer *SVv, int N) {
  static const char FuncName[] = {"PLIV_SetAllRemixFlag"};
  if (SVv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL SVv . BAD\n", FuncName);
    return false;
  }
  for (int i = 0; i < N; ++i) PLIV_SetShownLocalRemixFlag(&SVv[i]);
  return true;
}

namespace {

// The object of registered entry k of sv, null for an index outside the
// vector.
void *registered_object(const PLIV_SurfaceViewer *sv, int k, int *kind) {
  // The viewer stores indices into PLIVg_DOv, not pointers, so each one is tested against the
  // vector's present size. The caller keeps k below N_DO.
  const int i = sv->RegistDO[k].iDO;
  if (PLIVg_DOv == nullptr || i < 0 || i >= PLIVg_N_DOv) return nullptr;
  *kind = PLIVg_DOv[i].ObjectType;
  return PLIVg_DOv[i].OP;
}

// Returns false when there is no code, no list or no record; the callers treat that as a broken
// viewer, since a registered object should have its record.
bool flag(PLIV_SurfaceViewer *sv, const char *idcode) {
  const int r = idcode != nullptr && sv->ColList != nullptr ? find_record(sv, idcode) : -1;
  if (r < 0) return false;
  sv->ColList[r]->Remix = 1;
  return true;
}

// The object named idcode and its kind (graph datasets as GDSET_type); null
// when unknown.
void *named_object(const char *idcode, int *kind) {
  *kind = -1;
  return PLIV_find_any_object(idcode, kind);
}

}  // namespace

bool PLIV_SetLocalRemixFlag(const char *idcode, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_SetLocalRemixFlag"};
  if (idcode == nullptr || sv == nullptr) {
    PLR_Err("NULL sv or DO_idcode_str. BAD");
    return false;
  }
  int kind = -1;
  void *ado = named_object(idcode, &kind);
  if (ado == nullptr) {
    PLR_Err("Bad id %s\n", idcode);
    return false;
  }
  switch (kind) {
    case SO_type:
    case GDSET_type:
      for (int k = 0; k < sv->N_DO; ++k) {
        int rk = -1;
        void *reg = registered_object(sv, k, &rk);
        // Relatives are flagged too, not just the named object. If nothing registered in the
        // viewer is related, nothing is flagged and the result is still true.
        if (reg == nullptr || !PLIV_isRelated(ado, reg, 1)) continue;
        if (!flag(sv, PLIV_ADO_idcode(reg))) {
          PLR_Err(kind == SO_type ? "Failed to find surface in ColList structs. BAD."
                                  : "Failed to find DSET in ColList structs. BAD.");
          return false;
        }
      }
      return true;
    case CDOM_type:
      PLR_Err("Is this needed (perhaps once we have isotopic COs ? If so then do it");
      return false;
    default:
      PLR_Err("Type %d is not welcome here\n", kind);
      return false;
  }
}

bool PLIV_SetRemixFlag(const char *idcode, PLIV_SurfaceViewer *SVv, int N) {
  static const char FuncName[] = {"PLIV_SetRemixFlag"};
  if (idcode == nullptr || SVv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL SVv or DO_idcode_str. BAD\n", FuncName);
    return false;
  }
  int kind = -1;
  void *ado = named_object(idcode, &kind);
  if (ado == nullptr) {
    PLR_Err("Bad id %s\n", idcode);
    return false;
  }
  switch (kind) {
    case SO_type:
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type:
    case GDSET_type:
      break;
    case GRAPH_LINK_type:
      // Naming the graph link itself flags nothing yet returns true; the dataset's code is the one
      // to pass.
      PLR_Warn("So do I need to call function with dset for you?");
      return true;
    default:
      PLR_Err("Type %d is not welcome here\n", kind);
      return false;
  }
  // Stops at the first registered relative without a record, so viewers handled before it keep
  // their flags when the result is false.
  for (int v = 0; v < N; ++v) {
    PLIV_SurfaceViewer *sv = &SVv[v];
    for (int k = 0; k < sv->N_DO; ++k) {
      int rk = -1;
      void *reg = registered_object(sv, k, &rk);
      if (reg == nullptr) continue;
      if (kind == SO_type) {
        // The kind of the registered object is tested before the cast to a surface.
        if (rk != SO_type || !PLIV_isRelated_SO(static_cast<const PLIV_SurfaceObject *>(ado),
                                                static_cast<const PLIV_SurfaceObject *>(reg), 1))
          continue;
        if (!flag(sv, static_cast<const PLIV_SurfaceObject *>(reg)->idcode_str)) {
          PLR_Err("Failed to find surface in ColList structs.");
          return false;
        }
      } else if (kind == GDSET_type) {
        if (rk != GRAPH_LINK_type || !PLIV_isRelated(ado, reg, 1)) continue;
        // Viewers register the graph link, but the colour record is filed under the dataset's
        // code, so the code is taken from the linked dataset.
        const void *dset = g_links.graph_link_dataset(reg);
        if (dset == nullptr || !flag(sv, PLIV_sdset_id(static_cast<const PLIV_DSET *>(dset)))) {
          PLR_Err("No relative in ColList structs. BAD.");
          return false;
        }
      } else {
        // For volumes, tracts, masks and CIFTI objects, the records flagged are those of related
        // tracts and volumes; registered objects of other kinds are passed over.
        if ((rk != TRACT_type && rk != VO_type) || !PLIV_isRelated(ado, reg, 1)) continue;
        if (!flag(sv, PLIV_ADO_idcode(reg))) {
          PLR_Err("No relative in ColList structs. BAD.");
          return false;
        }
      }
    }
  }
  return true;
}
