/*
 * Finds displayable objects by scanning a vector from index 0 and comparing identifier code, kind
 * or both. Private helpers do the scanning, and the surface, volume, tract and mask routines
 * mostly just choose the kind. Routines without a vector parameter read PLIVg_DOv and its count at
 * the time of the call. The widest finder tries the loaded datasets first and falls back to that
 * vector.
 */
#include "viewer/objects/object_lookups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"

namespace {

// Reads op through PLIV_DO_Header, so the object must begin with that header. The callers here
// test the entry's kind before they come to this read.
const char *own_idcode(const void *op) {
  return op != nullptr ? static_cast<const PLIV_DO_Header *>(op)->idcode_str : nullptr;
}

// Two null codes do not count as equal, so an object without a code is never matched.
bool same(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

int find_kind_with_id(const char *idcode, const PLIV_DO *dov, int N_dov, int kind) {
  if (idcode == nullptr || dov == nullptr) return -1;
  for (int i = 0; i < N_dov; ++i)
    if (dov[i].ObjectType == kind && same(own_idcode(dov[i].OP), idcode)) return i;
  return -1;
}

// The routine argument is the public name printed in the warning. The index and pointer finders go
// straight to find_kind_with_id and stay silent on a null code.
bool exist_kind(const char *routine, const char *idcode, const PLIV_DO *dov, int N_dov, int kind) {
  if (idcode == nullptr) {
    std::fprintf(stderr, "Warning %s: NULL idcode.\n", routine);
    return false;
  }
  return find_kind_with_id(idcode, dov, N_dov, kind) >= 0;
}

void *first_of_kind(const PLIV_DO *dov, int N_dov, int *dov_id, int kind) {
  // Set before any return, so the caller's index is defined even for a null vector. If the entry
  // found stores a null object, the result is null but the index is not -1.
  if (dov_id != nullptr) *dov_id = -1;
  if (dov == nullptr) return nullptr;
  for (int i = 0; i < N_dov; ++i)
    if (dov[i].ObjectType == kind) {
      if (dov_id != nullptr) *dov_id = i;
      return dov[i].OP;
    }
  return nullptr;
}

}  // namespace

bool PLIV_existSO(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return exist_kind("PLIV_existSO", idcode, dov, N_dov, SO_type);
}

bool PLIV_existVO(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return exist_kind("PLIV_existVO", idcode, dov, N_dov, VO_type);
}

bool PLIV_existDO(const char *idcode, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_existDO";
  if (idcode == nullptr) {
    std::fprintf(stderr, "Warning %s: NULL idcode.\n", FuncName);
    return false;
  }
  if (dov == nullptr) return false;
  for (int i = 0; i < N_dov; ++i) {
    switch (dov[i].ObjectType) {
      case SO_type:
      case AO_type:
      case ROIdO_type:
      case ROIO_type:
      case LS_type:
      case OLS_type:
      case SP_type:
      case VO_type:
      case NIDO_type:
        if (same(own_idcode(dov[i].OP), idcode)) return true;
        break;
      default:
        // The scan goes on after the warning, so a match further along is still found; entries
        // behind the match are not looked at.
        PLR_Warn("Object type %d not checked.", dov[i].ObjectType);
        break;
    }
  }
  return false;
}

int PLIV_findSO_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return find_kind_with_id(idcode, dov, N_dov, SO_type);
}

int PLIV_findVO_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return find_kind_with_id(idcode, dov, N_dov, VO_type);
}

void *PLIV_findSOp_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov) {
  int i = find_kind_with_id(idcode, dov, N_dov, SO_type);
  // An entry with a null object cannot match a code, so null here means that nothing was found.
  return i < 0 ? nullptr : dov[i].OP;
}

void *PLIV_findVOp_inDOv(const char *idcode, const PLIV_DO *dov, int N_dov) {
  int i = find_kind_with_id(idcode, dov, N_dov, VO_type);
  return i < 0 ? nullptr : dov[i].OP;
}

void *PLIV_whichADOg(const char *idcode, const PLIV_DO *dov, int N_dov) {
  int i = PLIV_whichDO(idcode, dov, N_dov);
  return i < 0 ? nullptr : dov[i].OP;
}

void *PLIV_findanySOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id) {
  return first_of_kind(dov, N_dov, dov_id, SO_type);
}
void *PLIV_findanyVOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id) {
  return first_of_kind(dov, N_dov, dov_id, VO_type);
}
void *PLIV_findanyTDOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id) {
  return first_of_kind(dov, N_dov, dov_id, TRACT_type);
}
void *PLIV_findanyMDOp_inDOv(const PLIV_DO *dov, int N_dov, int *dov_id) {
  return first_of_kind(dov, N_dov, dov_id, MASK_type);
}
void *PLIV_findanySOp(int *dov_id) { return PLIV_findanySOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id); }
void *PLIV_findanyVOp(int *dov_id) { return PLIV_findanyVOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id); }
void *PLIV_findanyTDOp(int *dov_id) { return PLIV_findanyTDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id); }
void *PLIV_findanyMDOp(int *dov_id) { return PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, dov_id); }

int *PLIV_GetDO_Type(const PLIV_DO *dov, int N_dov, int DO_Type, int *N) {
  int dummy = 0;
  // With a stand-by counter the code below can count through N whether or not the caller wants the
  // number.
  if (N == nullptr) N = &dummy;
  *N = 0;
  // room for every entry even when a caller's vector is longer than the
  // process vector's limit
  size_t room = size_t(N_dov > PLIV_MAX_DISPLAYABLE_OBJECTS ? N_dov : PLIV_MAX_DISPLAYABLE_OBJECTS);
  // Unused slots hold 0, which is also a valid index, so readers must stop at *N. For kinds
  // surface, volume, surface and a search for surfaces the array starts 0, 2, 0 and *N is 2.
  int *do_id = static_cast<int *>(std::calloc(room, sizeof(int)));
  if (do_id == nullptr) {
    std::fprintf(stderr, "Error PLIV_GetDO_Type: Could not allocate for do_id\n");
    return nullptr;
  }
  // A null vector still gives an array, with *N 0, so a null result means only that the allocation
  // failed.
  if (dov == nullptr) return do_id;
  for (int i = 0; i < N_dov; ++i)
    if (dov[i].ObjectType == DO_Type) do_id[(*N)++] = i;
  return do_id;
}

void *PLIV_find_any_object(const char *idcode, int *do_type) {
  if (idcode == nullptr) return nullptr;
  if (do_type != nullptr) *do_type = NOT_SET_type;
  // Without common fields or their list there is no dataset to find (and nothing to report).
  DList *dsets = PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr;
  // A dataset wins over a displayable object with the same code. The graph test comes first, so a
  // dataset that passes both tests is reported as GDSET_type.
  if (PLIV_DSET *dset = dsets != nullptr ? PLIV_FindDset_s(idcode, dsets) : nullptr) {
    if (do_type != nullptr)
      *do_type = PLIV_isGraphDset(dset) ? GDSET_type : PLIV_isMD_Dset(dset) ? MD_DSET_type : ANY_DSET_type;
    return dset;
  }
  // Surfaces, then volumes, are searched over the whole vector before other kinds: a surface at
  // index 5 is returned ahead of a mask with the same code at index 0.
  if (void *so = PLIV_findSOp_inDOv(idcode, PLIVg_DOv, PLIVg_N_DOv)) {
    if (do_type != nullptr) *do_type = SO_type;
    return so;
  }
  if (void *vo = PLIV_findVOp_inDOv(idcode, PLIVg_DOv, PLIVg_N_DOv)) {
    if (do_type != nullptr) *do_type = VO_type;
    return vo;
  }
  int i = PLIV_FindDOi_byID(PLIVg_DOv, PLIVg_N_DOv, idcode);
  if (i >= 0) {
    if (do_type != nullptr) *do_type = PLIVg_DOv[i].ObjectType;
    return PLIVg_DOv[i].OP;
  }
  return nullptr;
}

// Each call takes the next of ten buffers, so several results can be used in one print statement.
// Longer texts are cut to 498 characters.
const char *PLIV_DO_dbg_info(const char *idcode) {
  static char buffers[10][500];
  static int turn = 0;
  char *s = buffers[turn];
  turn = (turn + 1) % 10;
  if (idcode == nullptr) {
    std::snprintf(s, 499, "NULL idcode passed");
    return s;
  }
  int i = PLIV_whichDO(idcode, PLIVg_DOv, PLIVg_N_DOv);
  if (i < 0) {
    std::snprintf(s, 499, "id %s not found in global list.", idcode);
    return s;
  }
  const void *op = PLIVg_DOv[i].OP;
  // The kind shown is the one PLIV_ADO_type gives for the object, not the ObjectType stored in the
  // vector entry.
  std::snprintf(s, 499, "id %s: %s %s", idcode, PLIV_ADO_sLabel(op),
                op != nullptr ? PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(op)) : "NULL ADO!");
  return s;
}
