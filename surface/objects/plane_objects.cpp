/*
 * Builds, fills and frees records of planes whose data lie in flat parallel arrays indexed by
 * plane number. The reader checks the table's column count first, then has the allocator supply
 * zeroed centres and coefficients plus the drawing defaults, and overwrites the two arrays from
 * the table. Smart pointers hold both the table and the record while loading, so an early return
 * releases them and success hands the record to the caller.
 */
#include "surface/objects/plane_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/ni_uniq.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/segment_object_files.h"

PLIV_PlaneDO *PLIV_Alloc_PlaneDO(int N, const char *Label, int kind) {
  static const char FuncName[] = {"PLIV_Alloc_PlaneDO"};
  if (N < 1) {
    PLIV_SL_Err("Bad plane count %d: a plane object holds at least one plane.", N);
    return nullptr;
  }
  // calloc leaves the pointers null and the counts zero, which lets PLIV_free_PlaneDO take a
  // record that is only partly filled, as on the pleq failure below.
  auto *PDO = static_cast<PLIV_PlaneDO *>(calloc(1, sizeof(PLIV_PlaneDO)));
  if (!PDO) {
    fprintf(stderr, "PLIV_Alloc_PlaneDO Error: Failed to allocate SDO\n");
    return nullptr;
  }
  PDO->do_type = kind;
  PDO->cxyz = static_cast<float *>(calloc(3 * static_cast<size_t>(N), sizeof(float)));
  if (!PDO->cxyz) {
    fprintf(stderr, "Error %s: Failed to allocate for SDO->cxyz\n", FuncName);
    free(PDO);
    return nullptr;
  }
  PDO->N_n = N;
  PDO->idcode_str = UNIQ_hashcode(Label ? Label : "NULL_");
  // A failed copy of the label is tolerated: Label stays null and the record is still returned.
  if (Label) {
    const size_t n = strlen(Label) + 1;
    PDO->Label = static_cast<char *>(malloc(n));
    if (PDO->Label) memcpy(PDO->Label, Label, n);
  }
  PDO->pleq = static_cast<float *>(calloc(4 * static_cast<size_t>(N), sizeof(float)));
  if (!PDO->pleq) {
    PLR_Err("Failed to allocate for SDO->pleq");
    PLIV_free_PlaneDO(PDO);
    return nullptr;
  }
  PDO->LineWidth = 4.0f;
  for (float &b : PDO->DefaultBox) b = 10.0f;
  for (float &c : PDO->DefaultCol) c = 1.0f;
  return PDO;
}

void PLIV_free_PlaneDO(PLIV_PlaneDO *PDO) {
  if (!PDO) return;
  free(PDO->cxyz);
  free(PDO->idcode_str);
  free(PDO->Label);
  free(PDO->pleq);
  free(PDO->boxv);
  free(PDO->colv);
  free(PDO->NodeList);
  free(PDO->FaceSetList);
  free(PDO->NodeColList);
  free(PDO->NodeNormList);
  free(PDO);
}

PLIV_PlaneDO *PLIV_ReadPlaneDO(const char *s) {
  static const char FuncName[] = {"PLIV_ReadPlaneDO"};
  std::unique_ptr<MRI_IMAGE, void (*)(MRI_IMAGE *)> im(PLIV_read_object_table(FuncName, s), mri_free);
  if (!im) return nullptr;
  const int N = im->nx;
  const int ncols = im->ny;
  if (ncols != 7 && ncols != 8) {
    PLIV_SLP_Err("File must have\n7 columns.");
    return nullptr;
  }
  fprintf(stderr, "%s: Plane file %s's format:\n%s\n", FuncName, s,
          ncols == 7 ? "a b c d cx cy cz" : "a b c d cx cy cz sz");
  std::unique_ptr<PLIV_PlaneDO, void (*)(PLIV_PlaneDO *)> PDO(PLIV_Alloc_PlaneDO(N, s, PL_type), PLIV_free_PlaneDO);
  if (!PDO) {
    fprintf(stderr, "Error %s: Failed in PLIV_Allocate_PlaneDO.\n", FuncName);
    return nullptr;
  }
  // The row "0 0 1 -5 0 0 5 20" gives coefficients 0 0 1 -5 and centre 0 0 5; its eighth value,
  // read further down, gives the box 20 20 20.
  for (int i = 0; i < N; ++i) {
    for (int k = 0; k < 4; ++k) PDO->pleq[4 * i + k] = PLIV_object_table_value(im.get(), i, k);
    for (int k = 0; k < 3; ++k) PDO->cxyz[3 * i + k] = PLIV_object_table_value(im.get(), i, 4 + k);
  }
  // With 7 columns boxv stays null, and the record carries only DefaultBox.
  if (ncols == 8) {
    PDO->boxv = static_cast<float *>(malloc(3 * static_cast<size_t>(N) * sizeof(float)));
    if (!PDO->boxv) {
      PLIV_SL_Crit("Failed to allocate for boxv.");
      return nullptr;
    }
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k) PDO->boxv[3 * i + k] = PLIV_object_table_value(im.get(), i, 7);
  }
  return PDO.release();
}
