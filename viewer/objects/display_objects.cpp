/*
 * Keeps displayable objects in a vector without gaps and releases each one by its kind. Adding
 * first looks the object up by identifier code, so a different object with a stored code takes
 * over that slot, unless it is added as a surface. Removing fills the hole with the last entry,
 * which changes indices, and therefore ends by refreshing the lists that hold indices; these find
 * their objects again by code in DOv. Release goes through a table of routines that modules can
 * replace, while surfaces and datasets are freed directly. The vector, the table and the
 * replacement counter are shared without locking.
 */
#include "viewer/objects/display_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/slot_owners.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"

PLIV_DO *DOv = nullptr;
int N_DOv = 0;

namespace {

// What a kind without an installed routine does: the kinds whose release
// routine is in the surface library are freed by it; an object of any other
// kind is left alone (it cannot exist without its module, which installs
// its routine).
bool leave_alone(void *) { return true; }
// The ROI wrappers pass on the library's own result, so a failed release reaches the messages in
// PLIV_Free_Displayable_Object; the tract wrapper has no result to pass on and reports success.
bool free_drawn_roi(void *op) { return PLIV_freeDrawnROI(static_cast<PLIV_DrawnROI *>(op)); }
bool free_roi(void *op) { return PLIV_freeROI(static_cast<PLIV_ROI *>(op)); }
bool free_tract(void *op) {
  PLIV_free_TractDO(static_cast<PLIV_TractDO *>(op));
  return true;
}

constexpr PLIV_DO_releaser default_releaser(int type) {
  switch (type) {
    case ROIdO_type:
      return free_drawn_roi;
    case ROIO_type:
      return free_roi;
    case TRACT_type:
      return free_tract;
    default:
      return leave_alone;
  }
}

// Fills each slot from 0 to N_DO_TYPES - 1, which is why release can call through the table
// without testing for null.
constexpr PLIV_DO_Releasers default_releasers() {
  PLIV_DO_Releasers r{};
  for (int k = 0; k < N_DO_TYPES; ++k) r.by_kind[k] = default_releaser(k);
  return r;
}

constexpr PLIV_DO_Releasers kDefaultReleasers = default_releasers();
// Initialised at compile time, so the table is already usable if another file's static initialiser
// installs a routine before main starts.
constinit PLIV_DO_Releasers releasers = kDefaultReleasers;

// The range test guards the array index: type 0, a negative type or one from N_DO_TYPES up touches
// no slot and counts as released.
bool release(int type, void *op) {
  return type > 0 && type < N_DO_TYPES ? releasers.by_kind[type](op) : leave_alone(op);
}

// Kinds that carry their own idcode_str and that PLIV_whichDO compares.
bool checked_by_whichDO(int type) {
  switch (type) {
    case SO_type:
    case AO_type:
    case ROIdO_type:
    case ROIO_type:
    case LS_type:
    case OLS_type:
    case SP_type:
    case VO_type:
    case NIDO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type:
      return true;
    default:
      return false;
  }
}

int replacement_count = 0;  // replacements made by PLIV_AddDO in this process

}  // namespace

const PLIV_DO_Releasers &PLIV_DO_releasers(void) { return releasers; }

void PLIV_install_DO_releasers(const PLIV_DO_Releasers &record) {
  PLIV_DO_Releasers r = ORNU_with_defaults(record, kDefaultReleasers);
  // The ownership check needs both the record still in force and the merged new one, so it has to
  // run before releasers is overwritten.
  ORNU_check_slot_owners("PLIV_install_DO_releasers", "object kind", &PLIV_DO_Releasers::by_kind, releasers, r,
                         kDefaultReleasers);
  r.by_kind[not_DO] = leave_alone;  // no kind of object
  releasers = r;
}

const PLIV_DO_Releasers &PLIV_default_DO_releasers(void) { return kDefaultReleasers; }

void PLIV_install_volume_object_releaser(void) {
  // Starting from the record in force keeps the routines other modules have installed; starting
  // from an empty record would put their kinds back to the defaults.
  PLIV_DO_Releasers r = PLIV_DO_releasers();
  r.by_kind[VO_type] = [](void *op) {
    (void)PLIV_FreeVolumeObject(static_cast<PLIV_VolumeObject *>(op));
    return true;
  };
  PLIV_install_DO_releasers(r);
}

PLIV_DO *PLIV_Alloc_DisplayObject_Struct(int N) {
  // At least one entry is requested even for zero or negative N, because malloc(0) may return null
  // and would then look like exhausted memory.
  PLIV_DO *dov = static_cast<PLIV_DO *>(std::malloc(sizeof(PLIV_DO) * size_t(N > 0 ? N : 1)));
  if (dov == nullptr) PLIV_alloc_problem("PLIV_Alloc_DisplayObject_Struct: could not allocate memory for SO");
  return dov;
}

// The entry itself is not changed, so the caller must overwrite, drop or free it afterwards; a
// second call on the same entry would release the object twice. Failures are only reported, never
// returned.
bool PLIV_Free_Displayable_Object(PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_Free_Displayable_Object";
  if (dov == nullptr) return true;
  const int t = dov->ObjectType;
  switch (t) {
    case NOT_SET_type:
      std::fprintf(stderr, "Error PLIV_Free_Displayable_Object, no free NOT_SET_type\n");
      break;
    case not_DO:
      break;
    case SO_type:
      if (!PLIV_Free_Surface_Object(static_cast<PLIV_SurfaceObject *>(dov->OP)))
        std::fprintf(stderr, "Error PLIV_Free_Displayable_Object, could not free surface\n");
      break;
    case ROIdO_type:
      if (!release(t, dov->OP)) std::fprintf(stderr, "Error PLIV_freeDrawnROI, could not free  ROI.\n");
      break;
    case ROIO_type:
      if (!release(t, dov->OP)) std::fprintf(stderr, "Error PLIV_freeROI, could not free  ROI.\n");
      break;
    case GO_type:
      std::fprintf(stderr, "Error PLIV_Free_Displayable_Object, Not trained to free GO objects\n");
      break;
    case VO_type:
      if (!release(t, dov->OP)) PLR_Err("could not free volume");
      break;
    case NBT_type:
    case SBT_type:
    case DBT_type:
      PLR_Warn("Type %d should not be in  use!", t);
      break;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
      PLIV_FreeDset(static_cast<PLIV_DSET *>(dov->OP));
      break;
    case AO_type:
    case LS_type:
    case NBLS_type:
    case OLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type:
    case SP_type:
    case NBSP_type:
    case PNT_type:
    case PL_type:
    case NIDO_type:
    case GRAPH_LINK_type:
    case MASK_type:
    case CDOM_type:
      (void)release(t, dov->OP);
      break;
    case TRACT_type:
      (void)release(t, dov->OP);
      break;
    default:
      PLR_Err("Type %d not accounted for!", t);
      break;
  }
  return true;
}

bool PLIV_Free_Displayable_Object_Vect(PLIV_DO *dov, int N) {
  if (dov == nullptr) return true;
  for (int i = 0; i < N; ++i) PLIV_Free_Displayable_Object(&dov[i]);
  std::free(dov);
  return true;
}

bool PLIV_AddDO(PLIV_DO *dov, int *N_dov, void *op, int DO_Type, int DO_CoordType) {
  static const char FuncName[] = "PLIV_AddDO";
  if (dov == nullptr || N_dov == nullptr) {
    PLIV_error_message(FuncName, "Need a vector and its count", 0);
    return false;
  }
  // All refusals come before the first write to the vector, so a false result leaves the caller
  // still owning op.
  const char *id = PLIV_ADO_idcode(op);
  if (id == nullptr) {
    PLIV_error_message(FuncName, "Need an idcode_str for do", 0);
    return false;
  }
  if (DO_Type < 1 || DO_Type >= N_DO_TYPES) {
    PLR_Err("DO_type %d not valid", DO_Type);
    return false;
  }
  const int i = PLIV_FindDOi_byID(dov, *N_dov, id);
  if (i < 0) {
    if (*N_dov >= PLIV_MAX_DISPLAYABLE_OBJECTS) {
      PLIV_error_message(FuncName, "Reached limit of DOv storage", 0);
      return false;
    }
    dov[*N_dov] = PLIV_DO{op, DO_Type, DO_CoordType};
    ++*N_dov;
    return true;
  }
  // This test must precede the replacement below: there the stored object is released first, and
  // if it were op itself the slot would end up holding a freed pointer.
  if (dov[i].OP == op) {
    // the stored object itself: keep it, only its kind and placement change
    dov[i].ObjectType = DO_Type;
    dov[i].CoordType = DO_CoordType;
    return true;
  }
  if (DO_Type == VO_type) PLR_Warn("Replacing volume object, might get complicated...");
  if (DO_Type == SO_type) {
    PLIV_SLP_Err("Surface exists, cannot be replaced this way.");
    return false;
  }
  // The counter also advances when no message is given, so the note can appear for replacements 1,
  // 301, 601 and so on; if op has the exempt label at such a turn, nothing is shown until the next
  // one.
  if (replacement_count % 300 == 0 && !PLIV_ADO_Label_match(op, "AHorseWithNoName")) {
    // The text quotes the label of the stored object, so it has to be built before that object is
    // released.
    std::string text = std::string("Object ") + PLIV_ADO_sLabel(op) + " existed as " + PLIV_ADO_sLabel(dov[i].OP) +
                       " and will be replaced.\nMessage shown intermittently";
    PLR_Note("%s", text.c_str());
    // Only the copy in the message log is cut to 254 characters.
    if (DList *log = PLIV_message_log())
      (void)PLIV_RegisterMessage(log, text.substr(0, 254).c_str(), FuncName, MLK_Notice, MLA_Log);
  }
  ++replacement_count;
  PLIV_Free_Displayable_Object(&dov[i]);
  dov[i] = PLIV_DO{op, DO_Type, DO_CoordType};
  return true;
}

bool PLIV_RemoveDO(PLIV_DO *dov, int *N_dov, void *op, int Free_op, bool *removed) {
  static const char FuncName[] = "PLIV_RemoveDO";
  if (removed != nullptr) *removed = false;
  if (dov == nullptr || N_dov == nullptr) return false;
  bool found = false;
  int i = 0;
  // With entries A, B, A, C and op A, slot 0 receives C and the count drops to 3; C and B are
  // passed over, then the A in slot 2 is dropped as the last entry. The result is C, B, so the
  // order of entries is not kept.
  while (i < *N_dov) {
    if (dov[i].OP != op) {
      ++i;
      continue;
    }
    found = true;
    // release once: later entries holding the same record are only dropped
    if (Free_op && op != nullptr) {
      PLIV_Free_Displayable_Object(&dov[i]);
      Free_op = 0;
    }
    --*N_dov;
    if (i < *N_dov) dov[i] = dov[*N_dov];
    // the moved entry is examined in the same slot
  }
  if (!found) return false;
  if (removed != nullptr) *removed = true;
  bool ok = true;
  // A failed refresh does not undo the removal, and the second refresh still runs so that the view
  // states are not left with old indices because of the first.
  if (!PLIV_AllSV_RegisteredDO_Refresh()) {
    PLR_Err("Failed to refresh all registDO vectors");
    ok = false;
  }
  if (!PLIV_AllViewState_MembsRefresh()) {
    PLR_Err("Failed to refresh all viewstate hist vectors");
    ok = false;
  }
  return ok;
}

int PLIV_FindDOi_byID(const PLIV_DO *dov, int N_dov, const char *idcode) {
  static const char FuncName[] = "PLIV_FindDOi_byID";
  if (dov == nullptr || idcode == nullptr) return -1;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType <= 0) {
      PLIV_SL_Warn("Strange, no type for DO");
      continue;
    }
    // The code is obtained through the accessor and not read from the record directly, which lets
    // this search cover kinds that PLIV_whichDO passes over.
    const char *id = PLIV_ADO_idcode(dov[i].OP);
    if (id != nullptr && std::strcmp(id, idcode) == 0) return i;
  }
  return -1;
}

int PLIV_whichDO(const char *idcode, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_whichDO";
  if (idcode == nullptr || std::strcmp(idcode, "~") == 0) {
    std::fprintf(stderr, "Warning %s: NULL idcode.\n", FuncName);
    return -1;
  }
  if (dov == nullptr) return -1;
  for (int i = 0; i < N_dov; ++i) {
    const int t = dov[i].ObjectType;
    if (!checked_by_whichDO(t)) {
      PLR_Warn("Object type %d (%s) not checked.", t, PLIV_ObjectTypeCode2ObjectTypeName(t));
      continue;
    }
    // The cast to the common header is valid only for kinds let through by the test above; a kind
    // added to that list must begin with the same header layout.
    const char *id = dov[i].OP != nullptr ? static_cast<const PLIV_DO_Header *>(dov[i].OP)->idcode_str : nullptr;
    if (id != nullptr && std::strcmp(id, idcode) == 0) return i;
  }
  return -1;
}

bool PLIV_RegistDO_Refresh(PLIV_RegisteredDO *RegistDO, int *N_DO) {
  if (RegistDO == nullptr || N_DO == nullptr) return false;
  int k = 0;
  while (k < *N_DO) {
    // every kind is looked up, so registered planes, node-based objects and
    // text objects stay registered after another object is removed
    const int i = PLIV_FindDOi_byID(DOv, N_DOv, RegistDO[k].idcode_str);
    if (i >= 0) {
      RegistDO[k].iDO = i;
      ++k;
      continue;
    }
    // The last reference moves into slot k and k stays put, so the moved one is looked up as well
    // before the loop goes on.
    --*N_DO;
    if (k < *N_DO) RegistDO[k] = RegistDO[*N_DO];
  }
  return true;
}

bool PLIV_AllSV_RegisteredDO_Refresh(void) {
  if (PLIVg_SVv == nullptr) return true;
  bool ok = true;
  for (int i = 0; i < PLIVg_N_SVv; ++i)
    if (!PLIV_SV_RegisteredDO_Refresh(&PLIVg_SVv[i])) ok = false;
  return ok;
}
