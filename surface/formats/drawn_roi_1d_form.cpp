/*
 * Flattens the strokes of a drawn ROI into one sorted list of distinct nodes, each paired with the
 * ROI's single integer label. Stroke boundaries and drawing order are lost on the way. The
 * conversion allocates a record and two arrays, and the matching free function releases just those
 * three blocks.
 */
#include "surface/formats/drawn_roi_1d_form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/log/report.h"

PLIV_1D_DRAWN_ROI *PLIV_DrawnROI_to_1DDrawROI(const PLIV_DrawnROI *ROI) {
  static const char FuncName[] = {"PLIV_DrawnROI_to_1DDrawROI"};
  if (ROI == nullptr) {
    PLIV_SL_Err("Null ROI");
    return nullptr;
  }
  std::vector<int> nodes;
  for (DListElmt *el = ROI->ROIstrokelist ? ROI->ROIstrokelist->head : nullptr; el; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    if (d->nPath) nodes.insert(nodes.end(), d->nPath, d->nPath + std::max(d->N_n, 0));
  }
  // Sorting has to come first because unique drops only adjacent repeats: 7 3 7 becomes 3 7 7,
  // then 3 7.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  auto *f = static_cast<PLIV_1D_DRAWN_ROI *>(calloc(1, sizeof(PLIV_1D_DRAWN_ROI)));
  const size_t n = nodes.size();
  // An ROI without nodes still asks for one int, so a null pointer here means failure alone.
  if (f == nullptr || (f->iNode = static_cast<int *>(malloc(sizeof(int) * (n ? n : 1)))) == nullptr ||
      (f->iLabel = static_cast<int *>(malloc(sizeof(int) * (n ? n : 1)))) == nullptr) {
    PLIV_SL_Err("Failed to allocate");
    PLIV_Free_1DDrawROI(f);
    return nullptr;
  }
  if (n) memcpy(f->iNode, nodes.data(), sizeof(int) * n);
  for (size_t i = 0; i < n; ++i) f->iLabel[i] = ROI->iLabel;
  f->N = static_cast<int>(n);
  f->Type = ROI->Type;
  f->Parent_side = ROI->Parent_side;
  f->idcode_str = ROI->idcode_str;
  f->Parent_idcode_str = ROI->Parent_idcode_str;
  f->Label = ROI->Label;
  return f;
}

void PLIV_Free_1DDrawROI(PLIV_1D_DRAWN_ROI *ROI_1D) {
  if (ROI_1D == nullptr) return;
  free(ROI_1D->iNode);
  free(ROI_1D->iLabel);
  free(ROI_1D);
}
