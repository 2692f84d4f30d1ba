/*
 * Builds, refreshes and releases the auxiliary records of surfaces, tracts, CIFTI domains, volumes
 * and graph datasets. In each PLIV_Add routine a null Saux means a first call, which installs the
 * matching release routine and a zeroed record; a later call works on the record already there.
 * Tract, CIFTI and volume records share complete_common and free_common, while a graph record
 * drops what came from its old network and is then given its bundles again. PLIV_GSeg_pick looks
 * up a bundle by tag through a hash table of part indices. A record made only in part stays
 * attached to its object.
 */
#include "viewer/records/auxiliary_records.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "markup/ni_element.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/graph_bundles.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/update_lists.h"

// Holds indices, not pointers to parts, so PLIV_GSeg_pick can test an entry against the size of
// the group it is applied to.
struct PLIV_NgrTagTable {
  std::unordered_map<int, int> tags;  // bundle tag -> part index
};

namespace {

PLIV_OVERLAYS **new_overlays() {
  return static_cast<PLIV_OVERLAYS **>(std::calloc(PLIV_AUX_MAX_OVERLAYS, sizeof(PLIV_OVERLAYS *)));
}

// Visits only the first n slots, so n has to cover each plane the array holds; a plane stored past
// the count would be lost.
void free_overlays(PLIV_OVERLAYS **o, int n) {
  if (o == nullptr) return;
  for (int i = 0; i < n; ++i)
    if (o[i] != nullptr) PLIV_FreeOverlayPointer(o[i]);
  std::free(o);
}

// The installed destructor makes dlist_destroy free the slice records too, so destroy_list has
// only the list head left to free.
DList *new_slice_list() {
  auto *dl = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (dl != nullptr) dlist_init(dl, PLIV_Free_SliceListDatum);
  return dl;
}

void destroy_list(DList *dl) {
  if (dl == nullptr) return;
  dlist_destroy(dl);
  std::free(dl);
}

// The parts every kind but the surface keeps: on refresh the planes and
// the controller stay, missing ones are made.
template <class Aux>
bool complete_common(const char *FuncName, Aux *S, const char *idcode, int kind, bool created) {
  // On a fresh record the fields are zero, so all four parts are made. On a refresh a part is made
  // only if it is null, which also completes a record that was left partial.
  if (S->DisplayUpdates == nullptr) S->DisplayUpdates = PLIV_DrawDO_UL_New();
  if (S->Overlays != nullptr) {
    if (!created) PLIV_S_Warn("Have overlay already, leaving them.");
  } else {
    S->Overlays = new_overlays();
    S->N_Overlays = 0;
  }
  if (S->DOCont != nullptr) {
    if (!created) PLIV_S_Warn("Have controller already. Keep it.");
  } else {
    S->DOCont = PLIV_CreateSurfContStruct(idcode, kind);
  }
  if (S->PR == nullptr) S->PR = PLIV_New_Pick_Result(nullptr);
  // The controller is left out of the verdict: a record without one still counts as complete.
  return S->DisplayUpdates != nullptr && S->Overlays != nullptr && S->PR != nullptr;
}

// Releases the parts that complete_common makes, and the colouring flags. Fields of a single kind
// and the record itself stay with the caller, which has to free the record last because the
// pointers are read from it.
template <class Aux>
void free_common(Aux *S) {
  PLIV_DrawDO_UL_Destroy(S->DisplayUpdates);
  free_overlays(S->Overlays, S->N_Overlays);
  std::free(S->isColored);
  if (S->DOCont != nullptr) PLIV_FreeSurfContStruct(S->DOCont);
  PLIV_free_PickResult(S->PR);
}

void release_segment_object(PLIV_GRAPH_AUX *G) {
  if (G->SDO == nullptr) return;
  // The colour ids go first because their key, idcode_str, lives in the object about to be freed.
  // The null viewer asks for removal from the lists of all viewers; otherwise ranges would remain
  // for an object that no longer exists.
  PLIV_Remove_From_Pick_Colid_list(nullptr, G->SDO->idcode_str);
  PLIV_free_SegmentDO(G->SDO);
  G->SDO = nullptr;
}

}  // namespace

void PLIV_Free_SliceListDatum(void *data) { std::free(data); }

bool PLIV_AddSurfSaux(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_AddSurfSaux";
  if (SO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  if (SO->Saux == nullptr) {
    // Set before the allocation: if calloc fails, Saux stays null, and the release routine ignores
    // null.
    SO->FreeSaux = PLIV_Free_SSaux;
    SO->Saux = std::calloc(1, sizeof(PLIV_SURF_AUX));
    if (SO->Saux == nullptr) return false;
  }
  auto *SSaux = static_cast<PLIV_SURF_AUX *>(SO->Saux);
  if (SSaux->PR == nullptr) SSaux->PR = PLIV_New_Pick_Result(nullptr);
  return SSaux->PR != nullptr;
}

void PLIV_Free_SSaux(void *Saux) {
  auto *SSaux = static_cast<PLIV_SURF_AUX *>(Saux);
  if (SSaux == nullptr) return;
  PLIV_free_PickResult(SSaux->PR);
  std::free(SSaux);
}

bool PLIV_AddTractSaux(PLIV_TractDO *TDO) {
  static const char FuncName[] = "PLIV_AddTractSaux";
  if (TDO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const bool created = TDO->Saux == nullptr;
  if (created) {
    TDO->FreeSaux = PLIV_Free_TSaux;
    auto *S = static_cast<PLIV_TRACT_AUX *>(std::calloc(1, sizeof(PLIV_TRACT_AUX)));
    if (S == nullptr) return false;
    // Written at creation only, so later settings of these two fields survive a refresh.
    S->TractMask = 1;
    S->MaskGray = 20;
    TDO->Saux = S;
  }
  auto *S = static_cast<PLIV_TRACT_AUX *>(TDO->Saux);
  if (!created) {
    PLIV_DrawDO_UL_EmptyList(S->DisplayUpdates, nullptr);
    if (S->Overlays == nullptr)
      PLIV_S_Note("Hmm, this should not be necessary.Check logic before approving. Also check!DOCont and !PR in same block");
  }
  const bool ok = complete_common(FuncName, S, PLIV_ADO_idcode(TDO), TRACT_type, created);
  // The lengths belong to the network as it was, so a refresh drops them, even when
  // complete_common failed. The null pointers keep PLIV_Free_TSaux from freeing anything twice.
  if (!created) {
    std::free(S->tract_lengths);
    std::free(S->buffer2);
    std::free(S->buffer3);
    S->tract_lengths = nullptr;
    S->buffer2 = S->buffer3 = nullptr;
  }
  return ok;
}

void PLIV_Free_TSaux(void *Saux) {
  auto *S = static_cast<PLIV_TRACT_AUX *>(Saux);
  if (S == nullptr) return;
  free_common(S);
  std::free(S->tract_lengths);
  std::free(S->buffer2);
  std::free(S->buffer3);
  std::free(S);
}

bool PLIV_AddCIFTIAuxRecord(PLIV_CIFTI_DO *CO) {
  static const char FuncName[] = "PLIV_AddCIFTISaux";
  if (CO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const bool created = CO->Saux == nullptr;
  if (created) {
    CO->FreeSaux = PLIV_Free_CSaux;
    CO->Saux = std::calloc(1, sizeof(PLIV_CIFTI_SAUX));
    if (CO->Saux == nullptr) return false;
  }
  auto *S = static_cast<PLIV_CIFTI_SAUX *>(CO->Saux);
  if (!created) PLIV_DrawDO_UL_EmptyList(S->DisplayUpdates, nullptr);
  const bool ok = complete_common(FuncName, S, CO->idcode_str, CDOM_type, created);
  // The loop variable is a reference, so the record's own pointers become null and not copies of
  // them; PLIV_Free_CSaux would otherwise free the buffers again.
  if (!created)
    for (void *&b : S->buffers) {
      std::free(b);
      b = nullptr;
    }
  // Runs on creation and refresh alike; the tract and volume routines do not make this call. The
  // test covers a list that complete_common could not allocate.
  if (S->DisplayUpdates != nullptr) PLIV_DrawDO_UL_FullMonty(S->DisplayUpdates);
  return ok;
}

void PLIV_Free_CSaux(void *Saux) {
  auto *S = static_cast<PLIV_CIFTI_SAUX *>(Saux);
  if (S == nullptr) return;
  free_common(S);
  for (void *b : S->buffers) std::free(b);
  std::free(S);
}

bool PLIV_AddVolSaux(PLIV_VolumeObject *VO) {
  static const char FuncName[] = "PLIV_AddVolSaux";
  if (VO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  const bool created = VO->Saux == nullptr;
  if (created) {
    VO->FreeSaux = PLIV_Free_VSaux;
    VO->Saux = std::calloc(1, sizeof(PLIV_VOL_AUX));
    if (VO->Saux == nullptr) return false;
  }
  auto *S = static_cast<PLIV_VOL_AUX *>(VO->Saux);
  if (!created) PLIV_DrawDO_UL_EmptyList(S->DisplayUpdates, nullptr);
  bool ok = complete_common(FuncName, S, VO->idcode_str, VO_type, created);
  // Cut-plane pick, slice lists and state are made only when missing, so a refresh keeps their
  // contents. State is a heap copy because PLIV_Free_VSaux passes it to free; a replacement has to
  // come from the heap too.
  if (S->PRc == nullptr) S->PRc = PLIV_New_Pick_Result(nullptr);
  if (S->slcl == nullptr) S->slcl = new_slice_list();
  if (S->vrslcl == nullptr) S->vrslcl = new_slice_list();
  if (S->State == nullptr) S->State = strdup("ANY_ANATOMICAL");
  return ok && S->PRc && S->slcl && S->vrslcl && S->State;
}

void PLIV_Free_VSaux(void *Saux) {
  auto *S = static_cast<PLIV_VOL_AUX *>(Saux);
  if (S == nullptr) return;
  destroy_list(S->slcl);
  std::free(S->State);
  destroy_list(S->vrslcl);
  free_common(S);
  PLIV_free_PickResult(S->PRc);
  std::free(S);
}

bool PLIV_AddDsetSaux(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_AddDsetSaux";
  if (dset == nullptr || dset->Aux == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  // Success without a record: a caller that needs aux->Saux has to test for it, or for the kind of
  // dataset, itself.
  if (!PLIV_isGraphDset(dset)) return true;
  PLIV_DSET_AUX *aux = dset->Aux;
  const bool created = aux->Saux == nullptr;
  if (created) {
    aux->FreeSaux = PLIV_Free_GSaux;
    aux->Saux = std::calloc(1, sizeof(PLIV_GRAPH_AUX));
    if (aux->Saux == nullptr) return false;
  }
  auto *G = static_cast<PLIV_GRAPH_AUX *>(aux->Saux);
  if (created) {
    G->DisplayUpdates = PLIV_DrawDO_UL_New();
    G->DOCont = PLIV_CreateSurfContStruct(PLIV_sdset_id(dset), GRAPH_LINK_type);
    G->PR = PLIV_New_Pick_Result(nullptr);
  } else {
    PLIV_DrawDO_UL_EmptyList(G->DisplayUpdates, nullptr);
    // From here on, what was built from the old network is dropped: 3-D object, matrix image,
    // colour plane, tags and caches. FrameSO, PR and isColored are not touched in this branch.
    release_segment_object(G);
    PLIV_ReleaseGraphMatrix(G);
    if (G->Overlay != nullptr) {
      PLIV_S_Warn("Have overlay already, will remove it. Revisit later.");
      PLIV_FreeOverlayPointer(G->Overlay);
      G->Overlay = nullptr;
    }
    // net may point to own_net, so it is cleared before that group is freed and cannot dangle. A
    // borrowed group is merely forgotten.
    G->net = nullptr;
    if (G->own_net != nullptr) NI_free_element(G->own_net);
    G->own_net = nullptr;
    PLIV_DestroyNgrHashDatum(G->thd);
    G->thd = nullptr;
    if (G->DOCont != nullptr)
      PLIV_S_Warn("Have controller already. Keep it.");
    else
      G->DOCont = PLIV_CreateSurfContStruct(PLIV_sdset_id(dset), GRAPH_LINK_type);
    for (void *&b : G->buffers) {
      std::free(b);
      b = nullptr;
    }
  }
  if (G->DisplayUpdates != nullptr) PLIV_DrawDO_UL_FullMonty(G->DisplayUpdates);
  // The bundles the edges stand for; a graph without them still loads.
  (void)PLIV_GDSET_SetBundles(dset, G);
  // Neither a missing controller nor a failure to set the bundles counts against the record.
  return G->DisplayUpdates != nullptr && G->PR != nullptr;
}

namespace {
void nothing_made(PLIV_NIDO *) {}
constexpr PLIV_GraphMatrixReleaseHooks kHeadlessRelease = {nothing_made};
// Starts with the headless routine, so PLIV_ReleaseGraphMatrix can call the hook without a null
// test.
PLIV_GraphMatrixReleaseHooks g_release = kHeadlessRelease;
}  // namespace

void PLIV_install_graph_matrix_release_hooks(const PLIV_GraphMatrixReleaseHooks &hooks) {
  g_release = ORNU_with_defaults(hooks, kHeadlessRelease);
}
const PLIV_GraphMatrixReleaseHooks &PLIV_graph_matrix_release_hooks(void) { return g_release; }

void PLIV_ReleaseGraphMatrix(PLIV_GRAPH_AUX *G) {
  if (G == nullptr || G->nido == nullptr) return;
  // The hook runs while the object is still whole, since it is handed the object itself. Nulling
  // the pointer afterwards makes a repeated call return at once.
  g_release.release(G->nido);
  PLIV_free_NIDO(G->nido);
  G->nido = nullptr;
}

void PLIV_Free_GSaux(void *Saux) {
  auto *G = static_cast<PLIV_GRAPH_AUX *>(Saux);
  if (G == nullptr) return;
  PLIV_DrawDO_UL_Destroy(G->DisplayUpdates);
  release_segment_object(G);
  if (G->FrameSO != nullptr) PLIV_Free_Surface_Object(G->FrameSO);
  PLIV_ReleaseGraphMatrix(G);
  if (G->Overlay != nullptr) PLIV_FreeOverlayPointer(G->Overlay);
  std::free(G->isColored);
  if (G->DOCont != nullptr) PLIV_FreeSurfContStruct(G->DOCont);
  PLIV_free_PickResult(G->PR);
  PLIV_DestroyNgrHashDatum(G->thd);
  // net itself is not freed: it is either borrowed or the same group as own_net, which goes here
  // once.
  if (G->own_net != nullptr) NI_free_element(G->own_net);
  for (void *b : G->buffers) std::free(b);
  std::free(G);
}

bool PLIV_AddNgrHashDatum(PLIV_NgrTagTable **thd, int id, int ngri) {
  if (thd == nullptr) return false;
  if (*thd == nullptr) *thd = new (std::nothrow) PLIV_NgrTagTable;
  if (*thd == nullptr) return false;
  (*thd)->tags[id] = ngri;
  return true;
}

bool PLIV_DestroyNgrHashDatum(PLIV_NgrTagTable *thd) {
  delete thd;
  return true;
}

// tag2 is a fallback, tried only when tag1 is unknown: if the table holds just tag 3 for part 0, a
// call with 7 and 3 misses 7, finds 3 and returns part 0. A negative tag1 ends the search even if
// tag2 is known.
void *PLIV_GSeg_pick(PLIV_DSET *dset, PLIV_GRAPH_AUX *GSaux, int tag1, int tag2) {
  if (dset == nullptr || GSaux == nullptr || tag1 < 0 || GSaux->thd == nullptr) return nullptr;
  auto &tags = GSaux->thd->tags;
  auto it = tags.find(tag1);
  if (it == tags.end() && tag2 >= 0) it = tags.find(tag2);
  if (it == tags.end()) return nullptr;
  auto *ngr = static_cast<NI_group *>(GSaux->net ? GSaux->net : dset->ngr);
  // The table and the group are set separately, so a stored index could lie outside the group in
  // use; the test keeps the array access in bounds.
  if (ngr == nullptr || it->second < 0 || it->second >= ngr->part_num) return nullptr;
  return ngr->part[it->second];
}
