/*
 * Manages the view states of surface viewers: it adds them, finds them by name and group, lists
 * and refreshes their member objects, and prints them. An object's state, group and anatomical
 * flag come through replaceable hooks, and PLIV_Which_iDO_State uses them to find or create the
 * matching state in a viewer. The arrays VSv, FOV, FOV_PickSave and auto_FOV_val run in parallel,
 * one entry per state. Members hold both an index into PLIVg_DOv and an identifier code; the index
 * goes stale when that list changes, and the refresh functions restore it from the code.
 */
#include "viewer/view/view_states.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/parsed_names.h"
#include "runtime/text_buffer.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/report.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"

namespace {

// Checks the index and the object type before the cast, so a bad index or an object of another
// type gives null.
const PLIV_SurfaceObject *surface_at(int iDO) {
  if (PLIVg_DOv == nullptr || iDO < 0 || iDO >= PLIVg_N_DOv || PLIVg_DOv[iDO].ObjectType != SO_type) return nullptr;
  return static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[iDO].OP);
}

// Returns -1 for an index outside the object list, which callers here use as the test for a valid
// index.
int kind_at(int iDO) {
  if (PLIVg_DOv == nullptr || iDO < 0 || iDO >= PLIVg_N_DOv) return -1;
  return PLIVg_DOv[iDO].ObjectType;
}

// Two null strings do not count as equal, so a state without a group matches no group name.
bool same(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The headless answers: the surface's own fields.
const char *surface_state(int iDO) {
  const PLIV_SurfaceObject *SO = surface_at(iDO);
  return SO != nullptr ? SO->State : nullptr;
}
const char *surface_group(int iDO) {
  const PLIV_SurfaceObject *SO = surface_at(iDO);
  return SO != nullptr ? SO->Group : nullptr;
}
bool surface_anat_correct(int iDO) {
  const PLIV_SurfaceObject *SO = surface_at(iDO);
  return SO != nullptr && SO->AnatCorrect != 0;
}

// Serves both as the initial hook set and as the source of defaults when hooks are installed.
constexpr PLIV_ObjectStateHooks kHeadlessStates = {surface_state, surface_group, surface_anat_correct};
PLIV_ObjectStateHooks g_states = kHeadlessStates;

}  // namespace

const PLIV_ObjectStateHooks &PLIV_object_state_hooks(void) { return g_states; }

void PLIV_install_object_states(const PLIV_ObjectStateHooks &hooks) {
  // The accessors below call the members without a null test, so the record in force must be
  // complete. Merging with the headless set fills the gaps.
  g_states = ORNU_with_defaults(hooks, kHeadlessStates);
}

// The index is checked first, so a hook called from here gets an index inside the object list.
const char *PLIV_DO_state_name(int iDO) { return kind_at(iDO) < 0 ? nullptr : g_states.state_of(iDO); }

const char *PLIV_DO_group_name(int iDO) { return kind_at(iDO) < 0 ? nullptr : g_states.group_of(iDO); }

bool PLIV_DO_anat_correct(int iDO) { return kind_at(iDO) >= 0 && g_states.anat_correct(iDO); }

bool PLIV_New_ViewState(PLIV_SurfaceViewer *cs) {
  static const char FuncName[] = "PLIV_New_ViewState";
  if (cs == nullptr) return false;
  // The new state takes index n - 1: with two states present, n is 3 and the new index is 2.
  const int n = cs->N_VSv + 1;
  // Every allocation first, so that a failure leaves the viewer as it was.
  PLIV_ViewState_Hist *hist = PLIV_Alloc_ViewState_Hist();
  if (hist == nullptr) {
    PLR_Err("Could not allocate for cs->VSv->Hist.");
    return false;
  }
  auto *vsv = static_cast<PLIV_ViewState *>(std::realloc(cs->VSv, sizeof(PLIV_ViewState) * n));
  if (vsv == nullptr) {
    PLIV_Free_ViewState_Hist(hist);
    PLIV_SL_Err("Failed to allocate");
    return false;
  }
  // Stored at once, since realloc may have released the old block. N_VSv still has the old count,
  // so a later failure leaves the extra entry out of use.
  cs->VSv = vsv;
  // Must be read before the arrays grow, because afterwards FOV is set in either case.
  const bool had_fov = cs->FOV != nullptr;
  // Each result is stored as soon as it is known to be non-null. A failed realloc keeps the old
  // block, so the viewer's pointer remains valid either way.
  auto grow = [n](float *p) { return static_cast<float *>(std::realloc(p, sizeof(float) * n)); };
  float *fov = grow(cs->FOV);
  if (fov != nullptr) cs->FOV = fov;
  float *pick = grow(cs->FOV_PickSave);
  if (pick != nullptr) cs->FOV_PickSave = pick;
  float *autofov = grow(cs->auto_FOV_val);
  if (autofov != nullptr) cs->auto_FOV_val = autofov;
  if (fov == nullptr || pick == nullptr || autofov == nullptr) {
    // The arrays that grew keep their old entries; the state is not added.
    PLIV_Free_ViewState_Hist(hist);
    PLIV_SL_Err("Failed to allocate");
    return false;
  }
  PLIV_ViewState &vs = cs->VSv[n - 1];
  // The memory added by realloc is uninitialised, so the entry is filled in before N_VSv makes it
  // visible.
  vs.Name = nullptr;
  vs.AnatCorrect = 0;
  vs.Group = nullptr;
  vs.MembDO = nullptr;
  vs.N_MembDO = 0;
  vs.Hist = hist;
  cs->N_VSv = n;
  if (had_fov) {
    // A state added later starts with the field of view of state 0, and the existing entries keep
    // their values.
    cs->FOV[n - 1] = cs->FOV[0];
    cs->auto_FOV_val[n - 1] = -1.0f;
    cs->FOV_PickSave[n - 1] = cs->FOV[0];
  } else {
    // When the viewer had no FOV array yet, all n entries are uninitialised, so the loop fills
    // every one and not just the last.
    for (int i = 0; i < n; ++i) {
      cs->FOV[i] = cs->FOV_original;
      cs->auto_FOV_val[i] = -1.0f;
      cs->FOV_PickSave[i] = 0.0f;
    }
  }
  return true;
}

// Does no allocation: it reports an error and returns null for every argument.
PLIV_ViewState *PLIV_Alloc_ViewState(int i) {
  static const char FuncName[] = "PLIV_Alloc_ViewState";
  (void)i;
  PLIV_SL_Err("Should not be using this anymore.\nStart using PLIV_New_ViewState.\n     FQX Jan 12 04 \n");
  return nullptr;
}

// Returns the index of the first matching state, or -1. A null group or "ANY" matches on the name
// alone; otherwise the state's group must be equal to the given one or be "ANY" itself.
int PLIV_WhichState(const char *nm, const PLIV_SurfaceViewer *cs, const char *group) {
  if (nm == nullptr || cs == nullptr || cs->VSv == nullptr) return -1;
  if (group == nullptr || std::strcmp(group, "ANY") == 0) {
    // The special name "ANY_ANATOMICAL" accepts the first anatomically correct state. It works
    // only in this branch, where the group is left open.
    const bool any_anat = std::strcmp(nm, "ANY_ANATOMICAL") == 0;
    for (int i = 0; i < cs->N_VSv; ++i) {
      const PLIV_ViewState &vs = cs->VSv[i];
      // An unnamed state ends the search with -1, even if a later state would match.
      if (vs.Name == nullptr) return -1;
      if (std::strcmp(vs.Name, nm) == 0 || (any_anat && vs.AnatCorrect)) return i;
    }
    return -1;
  }
  for (int i = 0; i < cs->N_VSv; ++i) {
    const PLIV_ViewState &vs = cs->VSv[i];
    if (vs.Name == nullptr || cs->CurGroupName == nullptr) return -1;
    if (std::strcmp(vs.Name, nm) == 0 && (same(vs.Group, group) || same(vs.Group, "ANY"))) return i;
  }
  return -1;
}

// Finds the state of object iDO in the given viewer, or in all viewers when cSV is null, and with
// add creates it where it is absent. Returns -2 when there are no viewers, and -1 when no state
// matches or a new one can't be made.
int PLIV_Which_iDO_State(int iDO, PLIV_SurfaceViewer *cSV, int add) {
  static const char FuncName[] = "PLIV_Which_iDO_State";
  if (PLIVg_N_SVv <= 0) return -2;
  int result = -1;
  // Without a given viewer the loop runs from the last viewer down to viewer 0, so the returned
  // index is the one for viewer 0.
  const int first = cSV != nullptr ? 0 : PLIVg_N_SVv - 1;
  for (int k = first; k >= 0; --k) {
    PLIV_SurfaceViewer *sv = cSV != nullptr ? cSV : &PLIVg_SVv[k];
    const char *state = PLIV_DO_state_name(iDO);
    const char *group = PLIV_DO_group_name(iDO);
    int is = PLIV_WhichState(state, sv, group);
    if (is < 0 && add) {
      if (!PLIV_New_ViewState(sv)) return -1;
      is = sv->N_VSv - 1;
      // Taken after PLIV_New_ViewState, which may move the VSv array; a reference obtained earlier
      // could dangle.
      PLIV_ViewState &vs = sv->VSv[is];
      vs.Name = PLIV_copy_string(state);
      vs.Group = PLIV_copy_string(group);
      vs.AnatCorrect = PLIV_DO_anat_correct(iDO) ? 1 : 0;
      const char *id = kind_at(iDO) >= 0 ? PLIV_ADO_idcode(PLIVg_DOv[iDO].OP) : nullptr;
      vs.MembDO = static_cast<PLIV_DO_Ref *>(std::calloc(1, sizeof(PLIV_DO_Ref)));
      if (vs.Name == nullptr || vs.Group == nullptr || vs.MembDO == nullptr) {
        PLR_Err("Failed to allocate for cSV->VSv[is].Name or .Group.");
        // The half-made state does not stay.
        PLIV_Free_ViewState(&vs);
        // Lowering the count takes the entry out of use; the arrays stay one longer, and the next
        // addition resizes them to the same length.
        --sv->N_VSv;
        return -1;
      }
      // A new state starts with the object that caused it as its single member. When an existing
      // state matches, this block is skipped and its member list is unchanged.
      vs.N_MembDO = 1;
      vs.MembDO[0].iDO = iDO;
      std::snprintf(vs.MembDO[0].idcode_str, sizeof vs.MembDO[0].idcode_str, "%s", id != nullptr ? id : "");
    }
    // A viewer without a current state gets one here: the state just found or made, else state 0.
    // State borrows the Name pointer of that entry, and the string stays in place when VSv itself
    // is moved by a later realloc.
    if (sv->State == nullptr && sv->N_VSv > 0) {
      const int cur = is >= 0 ? is : 0;
      sv->State = sv->VSv[cur].Name;
      sv->iState = cur;
    }
    result = is;
    if (cSV != nullptr) break;
  }
  return result;
}

// Looks up the current state by name, not by iState; the first state with that name decides.
// Without a current state or a match the answer is 0.
int PLIV_SV_State_isAnatCorrect(const PLIV_SurfaceViewer *cSV) {
  if (cSV == nullptr || cSV->VSv == nullptr || cSV->State == nullptr) return 0;
  for (int i = 0; i < cSV->N_VSv; ++i)
    if (same(cSV->VSv[i].Name, cSV->State)) return cSV->VSv[i].AnatCorrect;
  return 0;
}

// Collects the object indices of a state's members whose type is in ttv, a list ended by a
// negative value. The result is grouped in the order of ttv, ends with -1 and is freed by the
// caller. Null with *N at 0 means bad input, no match or a failed allocation.
int *PLIV_ViewState_Membs(const PLIV_ViewState *VS, const int *ttv, int *N) {
  static const char FuncName[] = "PLIV_ViewState_Membs";
  if (N != nullptr) *N = 0;
  if (VS == nullptr || VS->MembDO == nullptr || ttv == nullptr || ttv[0] < 0) return nullptr;
  int nt = 0;
  while (ttv[nt] >= 0) ++nt;
  int *out = nullptr;
  int n = 0;
  for (int t = 0; t < nt; ++t) {
    for (int m = 0; m < VS->N_MembDO; ++m) {
      const int iDO = VS->MembDO[m].iDO;
      // A member with a stale index outside the list has kind -1, which equals none of the types
      // and is passed over.
      if (kind_at(iDO) != ttv[t]) continue;
      switch (ttv[t]) {
        case SO_type:
        case VO_type:
        case TRACT_type:
        case GRAPH_LINK_type:
        case MASK_type:
        case CDOM_type:
          if (out == nullptr) {
            // Allocated at the first match, for the worst case in which ttv repeats a type and
            // every member matches each time. Three members and two types give room for 8 values:
            // at most 6 indices and the terminator.
            out = static_cast<int *>(std::malloc(sizeof(int) * (static_cast<size_t>(VS->N_MembDO) + 1) * nt));
            if (out == nullptr) {
              PLIV_SL_Crit("Failed to allocate");
              return nullptr;
            }
          }
          out[n++] = iDO;
          // The terminator is rewritten after each index, so the list is well formed at every
          // step.
          out[n] = -1;
          break;
        default:
          PLR_Err("Not ready for type %d (%s)", ttv[t], PLIV_ObjectTypeCode2ObjectTypeName(ttv[t]));
          break;
      }
    }
  }
  if (N != nullptr) *N = n;
  return out;
}

bool PLIV_ViewState_MembsRefresh(PLIV_ViewState *VS) {
  if (VS == nullptr) return false;
  int i = 0;
  while (i < VS->N_MembDO) {
    // Looked up among objects of every kind: a plane or a text object must
    // not vanish from a state because an unrelated object was removed.
    const int k = PLIV_FindDOi_byID(PLIVg_DOv, PLIVg_N_DOv, VS->MembDO[i].idcode_str);
    if (k >= 0) {
      // The identifier code is the lasting key; the index is renewed from it because objects may
      // have moved in the list.
      VS->MembDO[i].iDO = k;
      ++i;
      continue;
    }
    const int last = VS->N_MembDO - 1;
    // The last member fills the gap, so the order of members can change. i does not advance, so
    // the member moved in is checked next: with A, B, C and B gone, C moves to slot 1 and is
    // looked up there.
    if (i != last) VS->MembDO[i] = VS->MembDO[last];
    VS->N_MembDO = last;
    if (last == 0) {
      std::free(VS->MembDO);
      VS->MembDO = nullptr;
    } else if (auto *p = static_cast<PLIV_DO_Ref *>(std::realloc(VS->MembDO, sizeof(PLIV_DO_Ref) * last))) {
      VS->MembDO = p;
    }
  }
  return true;
}

bool PLIV_AllViewState_MembsRefresh(void) {
  bool ok = true;
  // The refresh stands before && ok, so it runs for every state even after one has failed.
  for (int k = 0; k < PLIVg_N_SVv && PLIVg_SVv != nullptr; ++k)
    for (int s = 0; s < PLIVg_SVv[k].N_VSv; ++s) ok = PLIV_ViewState_MembsRefresh(&PLIVg_SVv[k].VSv[s]) && ok;
  return ok;
}

// Builds the report as new text that the caller frees; null when the text can't be built. A null
// state still gives a report.
char *PLIV_ViewStateInfo(const PLIV_ViewState *VS) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (SS == nullptr) return nullptr;
  if (VS == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL VS.\n");
  } else {
    if (VS->Name != nullptr)
      SS = PLIV_StringAppend_va(SS, "   Name: %s, Anatomically Correct: %s\n", VS->Name, VS->AnatCorrect ? "YES" : "NO");
    else
      SS = PLIV_StringAppend(SS, "   Name: NULL\n");
    SS = PLIV_StringAppend_va(SS, "   Group: %s\n", VS->Group != nullptr ? VS->Group : "NULL");
    if (VS->N_MembDO > 0) {
      SS = PLIV_StringAppend_va(SS, "   %2d MembDOs in VS->MembDO %p:\n               ", VS->N_MembDO,
                                static_cast<const void *>(VS->MembDO));
      for (int i = 0; i < VS->N_MembDO && SS != nullptr; ++i) {
        const PLIV_DO_Ref &r = VS->MembDO[i];
        const bool inside = kind_at(r.iDO) >= 0;
        const char *label = inside ? PLIV_ADO_Label(PLIVg_DOv[r.iDO].OP) : "NO OBJECT!";
        const char *kind = inside ? PLIV_ObjectTypeCode2ObjectTypeName(PLIVg_DOv[r.iDO].ObjectType) : "NO OBJECT!";
        // Compares the stored index with where the code is found now. A member stored at 5 whose
        // object now sits at 4 is marked for a refresh.
        const bool ok = PLIV_FindDOi_byID(PLIVg_DOv, PLIVg_N_DOv, r.idcode_str) == r.iDO;
        SS = PLIV_StringAppend_va(SS, "id %s DOv[%d] %s (%s) -- id check: %s\n               ", r.idcode_str, r.iDO,
                                  label != nullptr ? label : "NULL", kind, ok ? "OK" : "NO - Must run Refresh");
      }
    } else {
      SS = PLIV_StringAppend_va(SS, "   No  MembDOs in VS->MembDO %p\n", static_cast<const void *>(VS->MembDO));
    }
    if (VS->Hist == nullptr) SS = PLIV_StringAppend(SS, "   Hist is NULL\n");
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  // The text is detached from its buffer record; the record is freed here and the characters pass
  // to the caller.
  char *s = SS->s;
  std::free(SS);
  return s;
}

bool PLIV_Show_ViewState(const PLIV_ViewState *VS, FILE *out) {
  static const char FuncName[] = "PLIV_Show_ViewState";
  char *s = PLIV_ViewStateInfo(VS);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_ViewStateInfo");
    return false;
  }
  std::fputs(s, out != nullptr ? out : stdout);
  std::free(s);
  return true;
}

int PLIV_FirstGoodState(const PLIV_SurfaceViewer *cSV) {
  if (cSV == nullptr) return -1;
  // Rules out unnamed states and those whose name begins with "TheShadow"; only the first nine
  // characters are compared.
  const auto usable = [&](int i) {
    const char *n = cSV->VSv[i].Name;
    return n != nullptr && std::strncmp(n, "TheShadow", 9) != 0;
  };
  // The first pass wants an anatomically correct state. The second accepts any usable one, so a
  // correct state at index 3 wins over another at index 0.
  for (int i = 0; i < cSV->N_VSv; ++i)
    if (usable(i) && cSV->VSv[i].AnatCorrect) return i;
  for (int i = 0; i < cSV->N_VSv; ++i)
    if (usable(i)) return i;
  return -1;
}

// Returns the index in dov of the one registered axis named "Eye Axis". It is -1 both when there
// is none and when there are several.
int PLIV_GetEyeAxis(const PLIV_SurfaceViewer *cSV, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_GetEyeAxis"};
  if (cSV == nullptr || dov == nullptr) return -1;
  int found = -1;
  for (int k = 0; k < cSV->N_DO; ++k) {
    const int i = cSV->RegistDO[k].iDO;
    if (i < 0 || i >= N_dov || dov[i].ObjectType != AO_type || dov[i].OP == nullptr) continue;
    const auto *Ax = static_cast<const PLIV_Axis *>(dov[i].OP);
    if (Ax->Name == nullptr || std::strcmp(Ax->Name, "Eye Axis") != 0) continue;
    // The search goes on after a match to detect a second one, since the choice between two would
    // be ambiguous.
    if (found >= 0) {
      std::fprintf(stderr, "Error %s: Found more than one Eye Axis. \n", FuncName);
      return -1;
    }
    found = i;
  }
  return found;
}
