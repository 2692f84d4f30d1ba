/*
 * Creates and frees the slice and volume-render field records and formats the montage text.
 * Records start zeroed, and only defaults other than zero are then set.
 */
#include "viewer/controllers/slice_fields.h"

#include <cstdio>
#include <cstdlib>

#include "surface/log/report.h"

namespace {

// The bound is one below the array size and includes the terminator, so at most
// PLIV_TABLE_NAME_SIZE - 2 characters are kept. Longer names are cut without a message.
void set_name(char *dst, const char *name) {
  std::snprintf(dst, PLIV_TABLE_NAME_SIZE - 1, "%s", name != nullptr ? name : "UNNAMED");
}

}  // namespace

PLIV_SLICE_FIELD *PLIV_AllocSliceField(const char *name) {
  static const char FuncName[] = {"PLIV_AllocSliceField"};
  auto *SF = static_cast<PLIV_SLICE_FIELD *>(std::calloc(1, sizeof(PLIV_SLICE_FIELD)));
  if (SF == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  SF->N_Slices = -1;
  SF->MontNum = 1.0f;
  SF->MontInc = 10.0f;
  set_name(SF->Name, name);
  return SF;
}

// Variant and both spare texts go to free, so they must be null or heap copies, never string
// literals.
PLIV_SLICE_FIELD *PLIV_FreeSliceField(PLIV_SLICE_FIELD *SF) {
  if (SF == nullptr) return nullptr;
  std::free(SF->SpareText1);
  std::free(SF->SpareText2);
  std::free(SF->Variant);
  std::free(SF);
  return nullptr;
}

PLIV_VR_FIELD *PLIV_AllocVRField(const char *name) {
  static const char FuncName[] = {"PLIV_AllocVRField"};
  auto *VrF = static_cast<PLIV_VR_FIELD *>(std::calloc(1, sizeof(PLIV_VR_FIELD)));
  if (VrF == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  VrF->N_Slices = -1;
  // Zero would read as a real slice count, so -1 marks a value not yet chosen.
  VrF->NsValue = -1.0f;
  set_name(VrF->Name, name);
  return VrF;
}

PLIV_VR_FIELD *PLIV_FreeVRField(PLIV_VR_FIELD *VrF) {
  if (VrF == nullptr) return nullptr;
  std::free(VrF->SpareText);
  std::free(VrF);
  return nullptr;
}

void PLIV_SliceField_MontageText(const PLIV_SLICE_FIELD *SF, char *buf, int n) {
  if (buf == nullptr || n <= 0) return;
  if (SF == nullptr) {
    buf[0] = '\0';
    return;
  }
  // The casts drop fractions, so 2.7 prints as 2. A new field gives "1:10", which needs n of at
  // least 5; with n = 4 the text is cut to "1:1".
  std::snprintf(buf, static_cast<size_t>(n), "%d:%d", static_cast<int>(SF->MontNum), static_cast<int>(SF->MontInc));
}
