/*
 * Draws a viewer's scene in pick mode through PLIV_display, reads it back with PLIV_grabPixels and
 * keeps the pixels in the viewer's PickRenderBuffer. Each drawing also saves the geometry view and
 * field of view it used, and a later request compares them with the current ones to decide whether
 * the buffer still holds. Changes to the objects themselves are not detected by that comparison,
 * so code that alters an object has to flush the buffers of the viewers that show it.
 */
#include "viewer_gl/render/pick_buffer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "viewer/input/pick_pixels.h"
#include "viewer/input/printed_errors.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/snapshots.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {


// NaN on either side counts as a difference, so an undefined field of view leads to a new drawing.
bool same_fov(float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// The buffer comes from malloc in PLIV_grabPixels, hence free. The null left behind means "no
// buffer" and makes a second release harmless.
void release(PLIV_SurfaceViewer *sv) {
  std::free(sv->PickRenderBuffer);
  sv->PickRenderBuffer = nullptr;
}

// Compares only the entries in use, those of the current StdView and iState. An absent array or an
// index out of range counts as unchanged.
bool view_changed(const PLIV_SurfaceViewer *sv) {
  const int v = sv->StdView, s = sv->iState;
  if (sv->GVS != nullptr && sv->GVS_PickSave != nullptr && v >= 0 && v < sv->N_GVS &&
      PLIV_DiffGeomViewStruct(1, sv->GVS[v], sv->GVS_PickSave[v]) != 0)
    return true;
  if (sv->FOV != nullptr && sv->FOV_PickSave != nullptr && s >= 0 && s < sv->N_VSv &&
      !same_fov(sv->FOV[s], sv->FOV_PickSave[s]))
    return true;
  return false;
}

// Needs a non-null sv->X and an already released buffer, since the pointer is overwritten.
// DO_PickMode must stay set through PLIV_display: it makes the frame end in a flush instead of a
// swap and keeps it out of recordings.
void render(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_PickBuffer";
  const int v = sv->StdView, s = sv->iState;
  if (sv->GVS != nullptr && sv->GVS_PickSave != nullptr && v >= 0 && v < sv->N_GVS)
    PLIV_CopyGeomViewStruct(&sv->GVS[v], &sv->GVS_PickSave[v]);
  if (sv->FOV != nullptr && sv->FOV_PickSave != nullptr && s >= 0 && s < sv->N_VSv) sv->FOV_PickSave[s] = sv->FOV[s];
  sv->DO_PickMode = 1;
  PLIV_display(sv, dov);
  sv->PickRenderBuffer = PLIV_grabPixels(4, sv->X->WIDTH, sv->X->HEIGHT);
  if (sv->PickRenderBuffer == nullptr) PLIV_INPUT_PRINT_ERR("Failed to grab pixels");
  sv->DO_PickMode = 0;
}

}  // namespace

bool PLIV_PickBuffer(PLIV_SurfaceViewer *sv, int action, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_PickBuffer";
  if (sv == nullptr) {
    PLIV_INPUT_PRINT_ERR("Null sv!");
    return false;
  }
  switch (action) {
    case PLIV_PICKBUF_FLUSH:
      release(sv);
      return true;
    case PLIV_PICKBUF_RENDER:
      release(sv);
      break;
    case PLIV_PICKBUF_IF_NEEDED:
      // MouseMode 2 redraws even when the view is unchanged. Otherwise a held buffer is reused,
      // and a missing one falls through to the drawing.
      if (sv->MouseMode == 2 || view_changed(sv)) {
        release(sv);
      } else if (sv->PickRenderBuffer != nullptr) {
        return true;
      }
      break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Bad action value %d\n", action);
      PLIV_INPUT_PRINT_ERR(text);
      return false;
    }
  }
  // The buffer is null on every path that gets here, so a viewer without X data simply stays
  // without one.
  if (sv->X == nullptr) return true;
  render(sv, dov);
  return true;
}

bool PLIV_ADO_Flush_Pick_Buffer(void *ado, PLIV_SurfaceViewer *sv) {
  if (ado == nullptr) return false;
  if (sv != nullptr) {
    if (PLIV_isRegisteredADO(sv, ado)) PLIV_PickBuffer(sv, PLIV_PICKBUF_FLUSH, nullptr);
    return true;
  }
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].Open && PLIV_isRegisteredADO(&PLIVg_SVv[i], ado))
      PLIV_PickBuffer(&PLIVg_SVv[i], PLIV_PICKBUF_FLUSH, nullptr);
  return true;
}


// Draws the mark into the live buffer, hands the pixels out, then takes the mark away again. The
// buffer's ids must be intact afterwards, because later picks may reuse it.
bool PLIV_MarkPickInBuffer4(PLIV_SurfaceViewer *sv, int to_recorder, const char *fname) {
  static const char FuncName[] = "PLIV_MarkPickInBuffer4";
  if (sv == nullptr || (!to_recorder && fname == nullptr)) {
    PLIV_INPUT_PRINT_ERR("Nothing to do here");
    return false;
  }
  if (sv->PickRenderBuffer == nullptr || sv->X == nullptr) {
    PLIV_INPUT_PRINT_ERR("Empty buffer array");
    return false;
  }
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  PLIV_PickMark mark;
  PLIV_MarkPickPixels(sv->PickRenderBuffer, W, H, sv->PickPix[0], sv->PickPix[1], &mark);
  if (to_recorder) {
    std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
    // Drops the fourth byte of each pixel: pixel 2 is copied from bytes 8 to 10 into bytes 6 to 8.
    for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i)
      for (int c = 0; c < 3; ++c) rgb[3 * i + c] = sv->PickRenderBuffer[4 * i + c];
    ISQ_snapsave(W, -H, rgb.data(), static_cast<Widget>(sv->X->TOPLEVEL));
  }
  if (fname != nullptr && !PLIV_PixelsToDisk(sv, W, -H, sv->PickRenderBuffer, 4, 1, fname, 1, 0))
    PLIV_INPUT_PRINT_ERR("Failed to write pix to disk");
  // Has to follow both outputs, which read the marked buffer, and is reached even when the file
  // could not be written.
  PLIV_UnmarkPickPixels(sv->PickRenderBuffer, W, &mark);
  return true;
}

int PLIV_FlushPickBufferForDO(void *ado) {
  if (ado == nullptr) return 0;
  const int kind = PLIV_ADO_type(ado);
  if (kind == ANY_DSET_type || kind == GDSET_type) {
    // A graph dataset is shown through its links.
    int n = 0;
    // Calls itself for each link whose dataset is ado and adds up the results, so a viewer showing
    // two links of the dataset counts twice.
    for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i)
      if (PLIVg_DOv[i].ObjectType == GRAPH_LINK_type &&
          PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[i].OP)) == ado)
        n += PLIV_FlushPickBufferForDO(PLIVg_DOv[i].OP);
    return n;
  }
  int n = 0;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    if (sv->isShaded || sv->X == nullptr || sv->X->TOPLEVEL == nullptr || !PLIV_isRegisteredDO(sv, PLIVg_DOv, ado))
      continue;
    PLIV_PickBuffer(sv, PLIV_PICKBUF_FLUSH, nullptr);
    // Counts the viewers reached, whether or not they held a buffer.
    ++n;
  }
  return n;
}
