/*
 * Finds the drawn ROIs that belong to a surface and writes them to disk in 1D or ZARL form. Both
 * searches share one registry scan and differ only in their membership test; both savers share one
 * routine that collects the ROIs, drops those without nodes and calls the writer it was given.
 * PLIV_SaveDrawnROI sits on top, taking form and scope from the window's record. The ROIs stay
 * owned by the registry throughout, and only the arrays of pointers are allocated and freed.
 */
#include "viewer/rois/drawn_roi_saving.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_bound_objects.h"

namespace {

// Failure gives null with *N = -1, while a search that finds nothing gives a non-null array with
// *N = 0. The caller frees the array but not the ROIs it points to.
template <class Belongs>
PLIV_DrawnROI **find_rois(const char *FuncName, PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov, int *N,
                          Belongs belongs) {
  if (N != nullptr) *N = -1;
  if (SO == nullptr || N == nullptr || (dov == nullptr && N_dov > 0) || N_dov < 0) return nullptr;
  // Sized for the case that every object matches. The extra entry keeps the request above zero
  // bytes for an empty registry, where malloc may return null.
  auto *out = static_cast<PLIV_DrawnROI **>(std::malloc(sizeof(PLIV_DrawnROI *) * static_cast<size_t>(N_dov + 1)));
  if (out == nullptr) {
    PLIV_SL_Crit("Failed to allocate for ROIv");
    return nullptr;
  }
  int n = 0;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType == ROIO_type) {
      PLIV_SL_Warn("ROIO_types are being ignored.");
    } else if (dov[i].ObjectType == ROIdO_type) {
      auto *roi = static_cast<PLIV_DrawnROI *>(dov[i].OP);
      if (roi != nullptr && belongs(roi)) out[n++] = roi;
    }
  }
  // Shrunk to the ROIs found (one entry at least, so that an empty result is not taken for a failure).
  auto *fit = static_cast<PLIV_DrawnROI **>(std::realloc(out, sizeof(PLIV_DrawnROI *) * static_cast<size_t>(n > 0 ? n : 1)));
  // When realloc fails the old block is still allocated, so it must be freed here.
  if (fit == nullptr) {
    std::free(out);
    PLIV_SL_Crit("Failed to reallocate for ROIv");
    return nullptr;
  }
  *N = n;
  return fit;
}

// One stroke with a node is enough. Null ROIs, missing stroke lists and elements without data
// count as having no nodes.
bool has_nodes(const PLIV_DrawnROI *roi) {
  if (roi == nullptr || roi->ROIstrokelist == nullptr) return false;
  for (const DListElmt *e = roi->ROIstrokelist->head; e != nullptr; e = e->next)
    if (const auto *d = static_cast<const PLIV_ROI_DATUM *>(e->data); d != nullptr && d->N_n > 0) return true;
  return false;
}

// Writes the ROI alone or every ROI related to its surface with the writer.
// ROIs without a node (all strokes undone, or none drawn yet) hold nothing
// to save: they are left out with a notice, so that they neither fail the
// save of the others nor leave an element that would end the reading.
template <class Writer>
bool save_rois(const char *FuncName, const char *filename, PLIV_SurfaceObject *SO, PLIV_DrawnROI *roi, int SaveWhat,
               Writer write) {
  const char *name = filename ? filename : "(no name)";
  std::vector<PLIV_DrawnROI *> rois;
  // With 1 the given ROI is used alone and SO is not consulted; with 2 the given ROI is ignored
  // and the registry is searched. A null ROI gets through here but is dropped by the node check
  // below.
  if (SaveWhat == 1) {
    rois.push_back(roi);
  } else if (SaveWhat == 2) {
    int n = 0;
    PLIV_DrawnROI **all = PLIV_Find_ROIrelatedtoSO(SO, PLIVg_DOv, PLIVg_N_DOv, &n);
    // The pointers are copied before the array is freed. Freeing null is harmless, so a failed
    // search needs no separate branch.
    if (all != nullptr && n > 0) rois.assign(all, all + n);
    std::free(all);
    if (rois.empty()) {
      PLIV_SLP_Err("Failed to write ROIs related to SO.");
      return false;
    }
  } else {
    PLIV_SLP_Err("SaveWhat option not nderstood");
    return false;
  }
  // Of three ROIs where one has no nodes, two reach the writer and one notice is logged. If none
  // is left the writer is not called, so the file is not touched.
  std::vector<PLIV_DrawnROI *> kept;
  for (PLIV_DrawnROI *r : rois) {
    if (has_nodes(r)) {
      kept.push_back(r);
    } else if (r != nullptr) {
      PLIV_SL_Note("ROI %s has no nodes and is not saved to %s.", r->Label ? r->Label : "(no label)", name);
    }
  }
  if (kept.empty()) {
    PLIV_SLP_Err("No ROI with nodes to save; %s not written.", name);
    return false;
  }
  if (!write(kept.data(), static_cast<int>(kept.size()))) {
    PLIV_SLP_Err("Failed to write %s", name);
    return false;
  }
  return true;
}

}  // namespace

// An ROI matches through its recorded parent identifier; if either that or the surface's own
// identifier is missing, it does not match.
PLIV_DrawnROI **PLIV_Find_ROIonSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov, int *N) {
  static const char FuncName[] = "PLIV_Find_ROIonSO";
  return find_rois(FuncName, SO, dov, N_dov, N, [SO](const PLIV_DrawnROI *roi) {
    const char *id = SO->idcode_str;
    return id != nullptr && roi->Parent_idcode_str != nullptr &&
           std::strncmp(roi->Parent_idcode_str, id, std::strlen(id)) == 0;
  });
}

// Wider than PLIV_Find_ROIonSO: the test is relation to the surface, not the parent identifier
// alone. This is the search used when all ROIs are saved.
PLIV_DrawnROI **PLIV_Find_ROIrelatedtoSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov, int *N) {
  static const char FuncName[] = "PLIV_Find_ROIrelatedtoSO";
  return find_rois(FuncName, SO, dov, N_dov, N, [SO](const PLIV_DrawnROI *roi) { return PLIV_isdROIrelated(roi, SO); });
}

bool PLIV_SaveDrawnROI_1D(const char *filename, PLIV_SurfaceObject *SO, PLIV_DrawnROI *DrawnROI, int SaveWhat) {
  static const char FuncName[] = "PLIV_SaveDrawnROI_1D";
  return save_rois(FuncName, filename, SO, DrawnROI, SaveWhat,
                   [filename](PLIV_DrawnROI **v, int n) { return PLIV_Write_DrawnROI_1D(v, n, filename); });
}

bool SaveDrawnROIZARL(const char *filename, PLIV_SurfaceObject *SO, PLIV_DrawnROI *DrawnROI, int SaveWhat, int Format) {
  static const char FuncName[] = "SaveDrawnROIZARL";
  // The lambda carries the name and format, so save_rois needs to know only the array and the
  // count.
  return save_rois(FuncName, filename, SO, DrawnROI, SaveWhat, [filename, Format](PLIV_DrawnROI **v, int n) {
    return PLIV_Write_DrawnROI_ZARL(v, n, filename, Format);
  });
}

void PLIV_SaveDrawnROI(const char *filename, PLIV_DrawnROI *DrawnROI) {
  static const char FuncName[] = "PLIV_SaveDrawnROI";
  // A null argument means the ROI that is current in the draw-ROI window.
  if (DrawnROI == nullptr) DrawnROI = PLIV_draw_roi_window_hooks().current_roi();
  if (DrawnROI == nullptr) {
    PLIV_SLP_Err("No ROI selected.");
    return;
  }
  // The parent must be registered even when only the one ROI is to be saved; without it the save
  // stops here.
  auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(DrawnROI->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
  if (SO == nullptr) {
    PLIV_SLP_Err("No Parent surface found.");
    return;
  }
  // Without the window's record (a program without the window, or one
  // whose record could not be made) the window's first choices hold: the
  // markup form, every ROI of the surface.
  const PLIV_X_DrawROI *w = (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) ? PLIVg_CF->X->DrawROI : nullptr;
  const int mode = w != nullptr ? w->SaveMode : 2, what = w != nullptr ? w->SaveWhat : 2;
  bool ok;
  // Mode 2 writes ZARL with format 1 and mode 1 writes 1D. Any other mode is reported and nothing
  // is written.
  if (mode == 2) {
    ok = SaveDrawnROIZARL(filename, SO, DrawnROI, what, 1);
  } else if (mode == 1) {
    ok = PLIV_SaveDrawnROI_1D(filename, SO, DrawnROI, what);
  } else {
    PLIV_SL_Err("WhatYouTalkinAbout?");
    return;
  }
  // Comes in addition to the more specific message that save_rois has already given.
  if (!ok) PLIV_SLP_Err("Failed to save ROI to disk");
}
