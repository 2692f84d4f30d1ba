/*
 * Splits a surface's faces into patches to draw: the faces touched by a node mask first, then the
 * rest as context. PLIV_Prep_SO_DrawPatches drives this, turning the node mask into a face range
 * or a face mask, building the selected patch from it and then the complement. A contiguous range
 * gives patches that point into FaceSetList, so that list must outlive them; scattered faces are
 * copied. The result is cached in the record until regenID differs from patch_state_id or the list
 * is empty.
 */
#include "viewer/records/draw_patches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "surface/log/printed_reports.h"
#include "surface/objects/member_face_sets.h"

// The record starts zeroed, so regenID is 0 and the -1 in patch_state_id forces the first build. A
// long owner_id is cut to fit.
PLIV_DrawMasks *PLIV_NewDrawMasks(const char *owner_id) {
  auto *DW = static_cast<PLIV_DrawMasks *>(std::calloc(1, sizeof(PLIV_DrawMasks)));
  if (DW == nullptr) return nullptr;
  DW->LinkedPtrType = PLIV_LINKED_DRAW_MASKS;
  if (owner_id != nullptr) std::snprintf(DW->owner_id, sizeof DW->owner_id, "%s", owner_id);
  DW->patch_state_id = -1;
  return DW;
}

// Counts the selected nodes of each face through the node-to-face membership lists, then compares
// the count with min_hits. A triangle with two selected nodes passes for min_hits 1 or 2 and fails
// for 3.
int PLIV_NodeMask_to_FaceMask(PLIV_SurfaceObject *SO, const unsigned char *nodemask, int N_nodemask, int *range,
                              unsigned char **facemask, int min_hits) {
  static const char FuncName[] = "PLIV_NodeMask_to_FaceMask";
  if (SO == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  if (range != nullptr) range[0] = -1;
  const int NF = SO->N_FaceSet;
  // An absent mask or a zero count selects every face, not none. When range is given it alone
  // carries the answer, and facemask is left as it was.
  if (nodemask == nullptr || N_nodemask == 0) {
    if (range != nullptr) {
      range[0] = 0;
      range[1] = NF - 1;
      return NF;
    }
    if (facemask != nullptr) {
      if (*facemask == nullptr) *facemask = static_cast<unsigned char *>(std::malloc(NF > 0 ? NF : 1));
      if (*facemask == nullptr) {
        PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, "Failed to allocate for %d bytes", NF);
        return -1;
      }
      std::memset(*facemask, 1, NF);
      return NF;
    }
    return -1;
  }
  const PLIV_MemberFaceSetsRecord *MF = SO->MF;
  if (MF == nullptr || MF->NodeMemberOfFaceSet == nullptr || MF->N_Memb == nullptr) {
    PLIV_S_Err("Need SO->MF for this one");
    return -1;
  }
  auto *fm = static_cast<unsigned char *>(std::calloc(NF > 0 ? NF : 1, 1));
  if (fm == nullptr) {
    PLIV_S_Err("FAiled to allocate for %d bytes", NF);
    return -1;
  }
  const int nodes = SO->N_Node < MF->NodeCount ? SO->N_Node : MF->NodeCount;
  for (int j = 0; j < nodes; ++j) {
    if (!nodemask[j]) continue;
    for (int k = 0; k < MF->N_Memb[j]; ++k) {
      const int f = MF->NodeMemberOfFaceSet[j][k];
      // Stops at 255 because the byte would otherwise wrap to 0 and drop a face with many hits.
      if (f >= 0 && f < NF && fm[f] < 255) ++fm[f];
    }
  }
  int n = 0, c = -1;
  for (int i = 0; i < NF; ++i) {
    fm[i] = fm[i] >= min_hits ? 1 : 0;
    if (fm[i]) {
      if (c < 0) c = i;
      ++n;
    }
  }
  if (range != nullptr && c >= 0) {
    // Compares the run from the first selected face with the total. Faces 4, 5, 6 give c = 4, run
    // = 3, n = 3 and range {4, 6}; faces 4, 5, 9 give run = 2 against n = 3, so range[0] stays -1
    // and the mask is returned.
    int run = 0;
    while (c + run < NF && fm[c + run]) ++run;
    if (run == n) {
      range[0] = c;
      range[1] = c + n - 1;
      std::free(fm);
      if (facemask != nullptr) {
        std::free(*facemask);
        *facemask = nullptr;
      }
      return n;
    }
  }
  if (facemask != nullptr) {
    std::free(*facemask);
    *facemask = fm;
  } else {
    std::free(fm);
  }
  return n;
}

namespace {

PLIV_DrawPatch *new_patch(const PLIV_SurfaceObject *SO) {
  auto *p = static_cast<PLIV_DrawPatch *>(std::calloc(1, sizeof(PLIV_DrawPatch)));
  if (p != nullptr) {
    p->Show = SO->Show;
    p->PolyMode = SO->PolyMode;
    p->TransMode = SO->TransMode;
  }
  return p;
}

// Checks block [b, e] (with {0,-1} the whole surface) and writes it back.
bool block_ok(const char *FuncName, const PLIV_SurfaceObject *SO, int *b, int *e) {
  // Callers pass b of at least 0, so only the upper end and the order are checked. A surface
  // without faces ends up with e = -1 and fails the order check.
  if (*b == 0 && *e == -1) *e = SO->N_FaceSet - 1;
  if (*e >= SO->N_FaceSet) {
    PLIV_S_Err("triblock of [%d %d] outside of [%d %d]", *b, *e, 0, SO->N_FaceSet - 1);
    return false;
  }
  if (*e < *b) {
    PLIV_S_Err("triblock of [%d %d] uninterpretable", *b, *e);
    return false;
  }
  return true;
}

// A patch borrowing faces [b, e] of the surface.
PLIV_DrawPatch *borrowed(const PLIV_SurfaceObject *SO, int b, int e) {
  PLIV_DrawPatch *p = new_patch(SO);
  if (p == nullptr) return nullptr;
  p->owns_triangles = 0;
  // Allows e = b - 1, which gives a patch of zero faces. With b = 10 and FaceSetDim 3, triangles
  // starts at entry 30 of the surface's list.
  p->N_Faces = e - b + 1;
  p->triangles = SO->FaceSetList ? SO->FaceSetList + static_cast<size_t>(b) * SO->FaceSetDim : nullptr;
  return p;
}

// An owned copy of the faces whose mask byte equals want (all for a null
// mask when want is 1, none when 0), expected to number N.
PLIV_DrawPatch *copied(const char *FuncName, const PLIV_SurfaceObject *SO, const unsigned char *facemask, int want,
                       int N) {
  PLIV_DrawPatch *p = new_patch(SO);
  if (p == nullptr) return nullptr;
  const size_t dim = static_cast<size_t>(SO->FaceSetDim);
  p->owns_triangles = 1;
  p->triangles = static_cast<int *>(std::malloc((N > 0 ? N : 1) * dim * sizeof(int)));
  if (p->triangles == nullptr || N < 0) {
    PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, "Hippocampus full, no space for %d ints", N);
    PLIV_Free_DrawPatchDatum(p);
    return nullptr;
  }
  int got = 0;
  for (int i = 0; i < SO->N_FaceSet; ++i) {
    const int sel = facemask ? (facemask[i] != 0) : 1;
    if (sel != want) continue;
    // The test on N guards the allocation when the mask holds more faces than announced, while got
    // counts on so that the mismatch is caught below.
    if (got < N) std::memcpy(p->triangles + got * dim, SO->FaceSetList + i * dim, dim * sizeof(int));
    ++got;
  }
  if (got != N) {
    PLIV_S_Err("The probability of seeing this assuming you're sane is p<1e-8");
    PLIV_Free_DrawPatchDatum(p);
    return nullptr;
  }
  p->N_Faces = N;
  return p;
}

}  // namespace

PLIV_DrawPatch *PLIV_New_DrawPatchDatum(PLIV_SurfaceObject *SO, const int *triblock, int N_Faces,
                                        const unsigned char *facemask) {
  static const char FuncName[] = "PLIV_New_DrawPatchDatum";
  if (SO == nullptr) {
    PLIV_S_Err("NULL SO YO!");
    return nullptr;
  }
  // A block start of 0 or more wins over the mask; neither given means the whole surface. A
  // negative start, as left by a scattered selection, goes to the copy.
  if ((triblock != nullptr && triblock[0] >= 0) || (triblock == nullptr && facemask == nullptr)) {
    int b = triblock ? triblock[0] : 0, e = triblock ? triblock[1] : SO->N_FaceSet - 1;
    if (!block_ok(FuncName, SO, &b, &e)) return nullptr;
    return borrowed(SO, b, e);
  }
  return copied(FuncName, SO, facemask, 1, N_Faces);
}

void PLIV_Free_DrawPatchDatum(void *patch) {
  auto *p = static_cast<PLIV_DrawPatch *>(patch);
  if (p == nullptr) return;
  if (p->owns_triangles) std::free(p->triangles);
  std::free(p);
}

// With 10 faces, block [3, 5] leaves faces 0..2 in patch1 and 6..9 in patch2, while [0, 5] leaves
// only 6..9, in patch1. A block over the whole surface still yields patch1, with zero faces, and
// counts as one.
int PLIV_ComplimentaryPatches(PLIV_SurfaceObject *SO, const int *triblock, int N_Faces, const unsigned char *facemask,
                              PLIV_DrawPatch **patch1, PLIV_DrawPatch **patch2) {
  static const char FuncName[] = "PLIV_ComplimentaryPatches";
  if (SO == nullptr) {
    PLIV_S_Err("NULL SO YO!");
    return -1;
  }
  const bool block = triblock != nullptr && triblock[0] >= 0;
  if (block && facemask != nullptr) PLIV_S_Note("Using triblock, not facemask");
  if (patch1 == nullptr || patch2 == nullptr || *patch1 != nullptr || *patch2 != nullptr) {
    PLIV_S_Err("Init error");
    return -1;
  }
  int made = 0;
  // A block whose first entry is negative asks for the face mask, even when there is none.
  if ((triblock == nullptr && facemask != nullptr) || (triblock != nullptr && triblock[0] < 0)) {
    // N_Faces must be the number of faces set in the mask, as the copy fails when the faces it
    // finds differ from rest: 10 faces with 3 selected need exactly 7.
    const int rest = SO->N_FaceSet - N_Faces;
    PLIV_S_Note("facemask of %d triangles to be drawn", rest);
    *patch1 = copied(FuncName, SO, facemask, 0, rest);
    if (*patch1 == nullptr) return -1;
    made = 1;
  } else {
    int b = block ? triblock[0] : 0, e = block ? triblock[1] : SO->N_FaceSet - 1;
    if (!block_ok(FuncName, SO, &b, &e)) return -1;
    PLIV_S_Note("Triblock [%d %d]", b, e);
    if (b > 0) {
      *patch1 = borrowed(SO, 0, b - 1);
      if (*patch1 == nullptr) return -1;
      made = 1;
      if (e < SO->N_FaceSet - 1) {
        *patch2 = borrowed(SO, e + 1, SO->N_FaceSet - 1);
        if (*patch2 == nullptr) {
          PLIV_Free_DrawPatchDatum(*patch1);
          *patch1 = nullptr;
          return -1;
        }
        made = 2;
      }
    } else {
      *patch1 = borrowed(SO, e + 1, SO->N_FaceSet - 1);  // no faces when the block reaches the end
      if (*patch1 == nullptr) return -1;
      made = 1;
    }
  }
  PLIV_S_Note("3");
  for (PLIV_DrawPatch *p : {*patch1, *patch2})
    if (p != nullptr) p->TransMode = 9;
  return made;
}

int PLIV_Prep_SO_DrawPatches(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_Prep_SO_DrawPatches";
  if (SO == nullptr || SO->DW == nullptr) {
    PLIV_S_Err("NULL input");
    return -1;
  }
  PLIV_DrawMasks *DW = SO->DW;
  if (DW->DrawPatches == nullptr) {
    DW->DrawPatches = static_cast<DList *>(std::calloc(1, sizeof(DList)));
    if (DW->DrawPatches == nullptr) return -1;
    dlist_init(DW->DrawPatches, PLIV_Free_DrawPatchDatum);
  }
  DList *list = DW->DrawPatches;
  // A changed mask is noticed only through regenID; storing one without raising it keeps the old
  // patches while the list is not empty.
  if (DW->patch_state_id != DW->regenID || list->size == 0) {
    while (list->size > 0) {
      void *data = nullptr;
      dlist_remove(list, list->tail, &data);
      PLIV_Free_DrawPatchDatum(data);
    }
    if (DW->nodemask != nullptr && DW->N_nodemask != 0) {
      int range[2] = {-1, -1};
      unsigned char *facemask = nullptr;
      // One selected node is enough for a face. facemask comes back null for a contiguous run, and
      // range[0] then steers both calls below to borrow instead of copy.
      const int n = PLIV_NodeMask_to_FaceMask(SO, DW->nodemask, DW->N_nodemask, range, &facemask, 1);
      if (n < 0) {
        std::fprintf(stderr, "Failed to change node mask to face mask\n");
      } else {
        PLIV_DrawPatch *sel = PLIV_New_DrawPatchDatum(SO, range, n, facemask);
        if (sel == nullptr)
          std::fprintf(stderr, "Nullination 2, skipping\n");
        else
          dlist_ins_next(list, list->tail, sel);
        PLIV_DrawPatch *p1 = nullptr, *p2 = nullptr;
        if (PLIV_ComplimentaryPatches(SO, range, n, facemask, &p1, &p2) > 0) {
          const bool lines = std::getenv("PLIV_TEMP_NODE_CMASK_EXPR_POLYMODE") != nullptr;
          for (PLIV_DrawPatch *p : {p1, p2}) {
            if (p == nullptr) continue;
            // TransMode 13 replaces the 9 set by PLIV_ComplimentaryPatches; with the environment
            // variable set, 9 stays and PolyMode becomes 2.
            if (lines)
              p->PolyMode = 2;
            else
              p->TransMode = 13;
            dlist_ins_next(list, list->tail, p);
          }
        }
      }
      std::free(facemask);
    } else {
      PLIV_DrawPatch *whole = PLIV_New_DrawPatchDatum(SO, nullptr, SO->N_FaceSet, nullptr);
      if (whole == nullptr)
        std::fprintf(stderr, "Nullination, skipping\n");
      else
        dlist_ins_next(list, list->tail, whole);
    }
    DW->patch_state_id = DW->regenID;
  }
  return list->size;
}

bool PLIV_EmptyDrawMasks(PLIV_DrawMasks *DW) {
  static const char FuncName[] = "PLIV_EmptyDrawMasks";
  if (DW == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  std::free(DW->nodemask);
  if (DW->DrawPatches != nullptr) {
    // Runs the destructor given to dlist_init on each patch; the list header is a separate
    // allocation and is freed on its own.
    dlist_destroy(DW->DrawPatches);
    std::free(DW->DrawPatches);
  }
  DW->nodemask = nullptr;
  DW->N_nodemask = 0;
  DW->DrawPatches = nullptr;
  DW->regenID = 0;
  DW->patch_state_id = -1;
  for (char **s : {&DW->user_exp, &DW->cmask_exp, &DW->last_cmask_exp}) {
    std::free(*s);
    *s = nullptr;
  }
  return true;
}

bool PLIV_FreeDrawMasks(PLIV_DrawMasks *DW) {
  if (DW == nullptr) return true;
  if (DW->N_links > 0) {
    PLIV_UnlinkFromPointer(DW);
    return true;
  }
  PLIV_EmptyDrawMasks(DW);
  std::free(DW);
  return true;
}
