/*
 * Gives pickable objects ranges of 32-bit ids encoded as RGBA bytes, so that a colour read back
 * names one datum of one object. PLIV_DO_get_pick_colid finds how many data an object has, and
 * PLIV_New_colid reserves or reuses a range in the viewer's list and returns the colours. A pick
 * goes the other way: PLIV_colid_from_rgba rebuilds the id, PLIV_Find_Colid_Range finds its range
 * and offset, and PLIV_Picked_DO_ID or PLIV_Picked_reference_object leads to the object the range
 * refers to. Ranges are kept per viewer, so an id has meaning only together with its viewer.
 */
#include "viewer/records/colour_ids.h"

#include <cstdlib>
#include <cstring>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/surface_viewer.h"

namespace {

constexpr int64_t kFirstId = 100;
// The largest id that four colour bytes can hold. The 64-bit type lets the sum in PLIV_New_colid
// pass this limit without wrapping, so the excess is noticed.
constexpr int64_t kLastId = 0xFFFFFFFFLL;

// Two null strings do not count as equal, so a record lacking an idcode or a primitive matches
// nothing.
bool same(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
char *copy(const char *s) { return s ? strdup(s) : nullptr; }

}  // namespace

// Serves as the list's destructor and is also called after dlist_remove, which hands the record
// back instead of freeing it. The strings are the record's own copies, made in PLIV_New_colid.
void PLIV_Free_colid(void *data) {
  auto *c = static_cast<PLIV_PICK_COLID_RANGE *>(data);
  if (c == nullptr) return;
  std::free(c->ref_idcode_str);
  std::free(c->idcode_str);
  std::free(c->primitive);
  std::free(c->variant);
  std::free(c->Label);
  std::free(c);
}

DList *PLIV_New_Pick_Colid_list(void) {
  auto *dl = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (dl != nullptr) dlist_init(dl, PLIV_Free_colid);
  return dl;
}

// The key is object plus primitive, so one object can hold separate ranges for its balls and its
// segments. The variant takes no part in the match.
DListElmt *PLIV_Find_In_Pick_Colid_list(PLIV_SurfaceViewer *sv, const char *idcode_str, const char *primitive) {
  static const char FuncName[] = "PLIV_Find_In_Pick_Colid_list";
  if (sv == nullptr || idcode_str == nullptr || primitive == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  if (sv->pick_colid_list == nullptr) return nullptr;
  for (DListElmt *el = sv->pick_colid_list->head; el != nullptr; el = el->next) {
    auto *c = static_cast<PLIV_PICK_COLID_RANGE *>(el->data);
    if (c != nullptr && same(c->idcode_str, idcode_str) && same(c->primitive, primitive)) return el;
  }
  return nullptr;
}

// Returns 4 N bytes, one RGBA group per datum, in a new buffer on each successful call. The
// viewer's list keeps the range but not the buffer, so the buffer belongs to the caller.
unsigned char *PLIV_New_colid(PLIV_SurfaceViewer *sv, const char *Label, const char *idcode_str, const char *primitive,
                              const char *variant, const char *reference_idcode_str, int ref_do_type, int N) {
  static const char FuncName[] = "PLIV_New_colid";
  if (sv == nullptr || Label == nullptr || primitive == nullptr || reference_idcode_str == nullptr || N < 1 ||
      idcode_str == nullptr) {
    PLIV_S_Err("Don't be lazy %p %p %p %d %p\n", static_cast<void *>(sv), static_cast<const void *>(Label),
               static_cast<const void *>(reference_idcode_str), N, static_cast<const void *>(primitive));
    return nullptr;
  }
  if (sv->pick_colid_list == nullptr) {
    PLIV_S_Err("Pick_list is not initialized");
    return nullptr;
  }
  // Outside pick mode null is the normal answer, so it comes without a message.
  if (!sv->DO_PickMode) return nullptr;
  DList *list = sv->pick_colid_list;
  PLIV_PICK_COLID_RANGE *rec = nullptr;
  if (DListElmt *el = PLIV_Find_In_Pick_Colid_list(sv, idcode_str, primitive)) {
    auto *old = static_cast<PLIV_PICK_COLID_RANGE *>(el->data);
    // An unchanged count and reference keep the old ids, so colours handed out earlier still
    // resolve. The old variant and Label stay as well, even when this call passes others. In the
    // other case the range is dropped, since its length or its target no longer fits.
    if (old->i1 - old->i0 + 1 == N && same(old->ref_idcode_str, reference_idcode_str) &&
        old->ref_do_type == ref_do_type) {
      rec = old;
    } else {
      void *data = nullptr;
      dlist_remove(list, el, &data);
      PLIV_Free_colid(data);
    }
  }
  if (rec == nullptr) {
    // Ids continue after the last range: with 100 to 109 and 110 to 114 listed, growing the first
    // object to 12 data drops its range and gives it 115 to 126. The gap is not refilled; an empty
    // list starts again at 100.
    const int64_t first =
        list->tail ? static_cast<PLIV_PICK_COLID_RANGE *>(list->tail->data)->i1 + 1 : kFirstId;
    // Both ends are inclusive: first = 4294967290 with N = 6 ends exactly at the limit and passes,
    // while N = 7 is refused. By then an outdated range of the object has already been removed.
    if (first + N - 1 > kLastId) {
      // Reusing ids would make two data answer to one pixel.
      PLIV_S_Err("Exceeding 32 bit color id. Clobbering");
      return nullptr;
    }
    rec = static_cast<PLIV_PICK_COLID_RANGE *>(std::calloc(1, sizeof(PLIV_PICK_COLID_RANGE)));
    if (rec == nullptr) return nullptr;
    rec->ref_do_type = ref_do_type;
    rec->ref_idcode_str = copy(reference_idcode_str);
    rec->idcode_str = copy(idcode_str);
    rec->primitive = copy(primitive);
    rec->variant = copy(variant);
    rec->Label = copy(Label);
    rec->i0 = first;
    rec->i1 = first + N - 1;
    // Appending keeps the list in rising id order, which the computation of first relies on when
    // it reads the tail alone.
    dlist_ins_next(list, list->tail, rec);
  }
  // If this allocation fails the range stays listed, and a repeated call with the same arguments
  // reuses it.
  auto *cols = static_cast<unsigned char *>(std::calloc(4 * static_cast<size_t>(N), 1));
  if (cols == nullptr) {
    PLIV_S_Err("Failed to allocate for 4x%d colid entries\n", N);
    return nullptr;
  }
  for (int k = 0; k < N; ++k) {
    const uint32_t id = static_cast<uint32_t>(rec->i0 + k);
    // Lowest byte first: id 300 is 1 * 256 + 44 and becomes 44, 1, 0, 0. PLIV_colid_from_rgba has
    // to use the same order.
    for (int b = 0; b < 4; ++b) cols[4 * k + b] = static_cast<unsigned char>(id >> (8 * b));
  }
  return cols;
}

unsigned char *PLIV_DO_get_pick_colid(void *DO, const char *primitive, const char *variant,
                                      const char *reference_idcode_str, int ref_do_type, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DO_get_pick_colid";
  if (sv == nullptr || !sv->DO_PickMode) return nullptr;
  if (reference_idcode_str == nullptr) {
    PLIV_S_Err("You must give me a reference_idcode_str");
    return nullptr;
  }
  // Matches none of the names accepted below, and gives the error message a string to print.
  if (primitive == nullptr) primitive = "Not Set";
  const int tp = PLIV_ADO_type(DO);
  int N = -1;
  auto bad_primitive = [&]() {
    PLIV_S_Err("Bad primitive %s for type %d, (%s)\n", primitive, tp, PLIV_ObjectTypeCode2ObjectTypeName(tp));
    return nullptr;
  };
  switch (tp) {
    case LS_type: case OLS_type: case NBLS_type: case NBOLS_type: case NBV_type: case ONBV_type:
    case DIR_type: case ONDIR_type: case PNT_type: {
      auto *SDO = static_cast<PLIV_SegmentDO *>(DO);
      // Both names give the same count, yet each gets ids of its own because the primitive is part
      // of the key.
      if (same(primitive, "segments") || same(primitive, "seg_balls")) {
        N = SDO->N_n;
      } else if (same(primitive, "balls")) {
        // -1 stands for a count not made yet and is reported; other negative values end quietly. A
        // count of 0 goes on and is refused by PLIV_New_colid, which wants at least 1.
        if (SDO->N_AllNodes == -1) {
          PLIV_S_Err("Looks like N_AllNodes was not initialized.\nI can do it here with PLIV_Set_N_AllNodes_SegmentDO()\n"
                     "But for now I prefer to complain and return NULL");
          return nullptr;
        }
        if (SDO->N_AllNodes < 0) return nullptr;
        N = SDO->N_AllNodes;
      } else {
        return bad_primitive();
      }
      break;
    }
    case TRACT_type: {
      auto *TDO = static_cast<PLIV_TractDO *>(DO);
      // Without a network N is -1, which PLIV_New_colid rejects with an error.
      if (same(primitive, "bundles"))
        N = TDO->net ? Network_N_bundles(TDO->net) : -1;
      else if (same(primitive, "tracts"))
        N = Network_N_tracts(TDO->net, false);
      else
        return bad_primitive();
      break;
    }
    case SO_type: PLIV_S_Warn("I do not intend this picking type for surfaces. Go away"); return nullptr;
    case ANY_DSET_type: case GDSET_type: case MD_DSET_type:
      PLIV_S_Warn("I do not intend this picking type for dsets. Go away");
      return nullptr;
    case MASK_type: PLIV_S_Warn("I do not intend this picking type for masks. Go away"); return nullptr;
    case CDOM_type: PLIV_S_Err("Have not implemented picking on this composite domain yet"); return nullptr;
    default:
      PLIV_S_Err("Not supported for types %d (%s)\n", tp, PLIV_ObjectTypeCode2ObjectTypeName(tp));
      return nullptr;
  }
  // Only the segment kinds and tracts get this far; the cast relies on both beginning with the
  // fields of PLIV_DO_Header.
  const auto *head = static_cast<const PLIV_DO_Header *>(DO);
  unsigned char *cols = PLIV_New_colid(sv, head->Label, head->idcode_str, primitive, variant, reference_idcode_str,
                                       ref_do_type, N);
  if (cols == nullptr) PLIV_S_Err("Failed to get colid for %s\n", head->Label ? head->Label : "(null)");
  return cols;
}

bool PLIV_Remove_From_Pick_Colid_list(PLIV_SurfaceViewer *sv, const char *idcode_str) {
  static const char FuncName[] = "PLIV_Remove_From_Pick_Colid_list";
  int from = 0, to = PLIVg_N_SVv;
  // A given viewer narrows the loop to its own index, while null leaves all viewers in. An unknown
  // viewer fails before the idcode is looked at.
  if (sv != nullptr) {
    const int i = PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv);
    if (i < 0) {
      PLIV_S_Err("Failed to identify sv");
      return false;
    }
    from = i;
    to = i + 1;
  }
  if (idcode_str == nullptr || PLIVg_SVv == nullptr) return true;
  for (int v = from; v < to; ++v) {
    DList *list = PLIVg_SVv[v].pick_colid_list;
    if (list == nullptr) continue;
    for (DListElmt *el = list->head; el != nullptr;) {
      // Read before the removal, after which el can no longer be followed. The walk goes on after
      // a match, since an object may have one range per primitive.
      DListElmt *next = el->next;
      auto *c = static_cast<PLIV_PICK_COLID_RANGE *>(el->data);
      // Compares the object's own idcode, not the reference, so ranges of other objects that
      // merely refer to it stay.
      if (c != nullptr && same(c->idcode_str, idcode_str)) {
        void *data = nullptr;
        dlist_remove(list, el, &data);
        PLIV_Free_colid(data);
      }
      el = next;
    }
  }
  return true;
}

uint32_t PLIV_colid_from_rgba(const unsigned char rgba[4]) {
  // The casts come before the shifts: a plain byte would be promoted to int, where 128 or more
  // shifted by 24 does not fit. Bytes 44, 1, 0, 0 give 300.
  return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 | static_cast<uint32_t>(rgba[2]) << 16 |
         static_cast<uint32_t>(rgba[3]) << 24;
}

PLIV_PICK_COLID_RANGE *PLIV_Find_Colid_Range(PLIV_SurfaceViewer *sv, uint32_t id, int64_t *datum) {
  if (datum != nullptr) *datum = -1;
  // Ids start at 100, so 0 belongs to no range and is turned away before the search.
  if (sv == nullptr || sv->pick_colid_list == nullptr || id == 0) return nullptr;
  for (DListElmt *el = sv->pick_colid_list->head; el != nullptr; el = el->next) {
    auto *c = static_cast<PLIV_PICK_COLID_RANGE *>(el->data);
    if (c != nullptr && id >= c->i0 && id <= c->i1) {
      // The offset counts from 0: id 112 in the range 110 to 114 is datum 2.
      if (datum != nullptr) *datum = id - c->i0;
      return c;
    }
  }
  return nullptr;
}

// Gives an index into PLIVg_DOv, so it serves only references that live in that array; dataset
// kinds end at -1 with a message, a null record at -1 without one.
int PLIV_Picked_DO_ID(const PLIV_PICK_COLID_RANGE *cod) {
  static const char FuncName[] = "PLIV_Picked_DO_ID";
  if (cod == nullptr) return -1;
  int i = -1;
  switch (cod->ref_do_type) {
    case SO_type:
      if ((i = PLIV_findSO_inDOv(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv)) < 0)
        PLIV_S_Err("Could not find reference SO");
      return i;
    case VO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type: {
      // The order of these names has to match the numbers chosen for w.
      static const char *const what[] = {"Volume", "tract", "reference GRAPH_LINK", "mask"};
      const int w = cod->ref_do_type == VO_type ? 0 : cod->ref_do_type == TRACT_type ? 1
                    : cod->ref_do_type == GRAPH_LINK_type ? 2 : 3;
      if ((i = PLIV_whichDO(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv)) < 0) PLIV_S_Err("Could not find %s", what[w]);
      return i;
    }
    case GDSET_type:
      PLIV_S_Warn("I should not be picking from DO that cannot\nbe displayed without a variant");
      return -1;
    case CDOM_type: PLIV_S_Err("Not ready for CIFTI yet"); return -1;
    default:
      PLIV_S_Err("Not equipped for type %d (%s) yet\n", cod->ref_do_type,
                 PLIV_ObjectTypeCode2ObjectTypeName(cod->ref_do_type));
      return -1;
  }
}

// Returns a pointer instead of an index and can also find datasets. do_type stays -1 unless an
// object is returned, so the two results agree.
void *PLIV_Picked_reference_object(const PLIV_PICK_COLID_RANGE *cod, int *do_type) {
  static const char FuncName[] = "PLIV_Picked_reference_object";
  if (do_type != nullptr) *do_type = -1;
  if (cod == nullptr) return nullptr;
  DList *dsets = PLIVg_CF ? PLIVg_CF->DsetList : nullptr;
  void *found = nullptr;
  int kind = -1;
  switch (cod->ref_do_type) {
    case SO_type:
      if ((found = PLIV_findSOp_inDOv(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv)) == nullptr)
        PLIV_S_Err("Could not find reference SO");
      kind = SO_type;
      break;
    case VO_type:
    case TRACT_type:
    case GRAPH_LINK_type:
    case MASK_type:
      found = PLIV_whichADOg(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
      kind = cod->ref_do_type;
      break;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
      PLIV_S_Warn(cod->ref_do_type == MD_DSET_type ? "Should not happen either" : "Should not happen");
      if ((found = PLIV_FindDset_s(cod->ref_idcode_str, dsets)) == nullptr) PLIV_S_Err("Could not find reference dset");
      // The kind is copied from the record, not worked out from the dataset that was found.
      kind = cod->ref_do_type;
      break;
    case CDOM_type:
      PLIV_S_Warn("Not sure this is ready for this");
      if ((found = PLIV_whichADOg(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv)) == nullptr)
        PLIV_S_Err("Could not find reference DO");
      kind = CDOM_type;
      break;
    default: {
      PLIV_S_Warn("Ref do_type %d (%s) is unexpected. Trying to guess...\n", cod->ref_do_type,
                  PLIV_ObjectTypeCode2ObjectTypeName(cod->ref_do_type));
      // Datasets are tried before surfaces. The graph test comes first, so a dataset that passed
      // both tests would be reported as a graph.
      if (auto *d = PLIV_FindDset_s(cod->ref_idcode_str, dsets)) {
        found = d;
        kind = PLIV_isGraphDset(d) ? GDSET_type : PLIV_isMD_Dset(d) ? MD_DSET_type : ANY_DSET_type;
      } else if ((found = PLIV_findSOp_inDOv(cod->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv)) != nullptr) {
        kind = SO_type;
      }
    }
  }
  // A second search, without regard to type, tells a reference that is gone from one recorded
  // under the wrong type. Its result is named in the message but not returned, since a caller
  // would treat it as the recorded type.
  if (found == nullptr) {
    int other = -1;
    if (PLIV_find_any_object(cod->ref_idcode_str, &other) != nullptr)
      PLIV_S_Err("Found reference object but its type is %s, not %s\n", PLIV_ObjectTypeCode2ObjectTypeName(other),
                 PLIV_ObjectTypeCode2ObjectTypeName(cod->ref_do_type));
    return nullptr;
  }
  if (do_type != nullptr) *do_type = kind;
  return found;
}
