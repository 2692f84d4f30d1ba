// The plain tract drawing: the object's own line style, every mask of the
// object vector, and one grey pass for the tracts outside the masks.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/geometry/tract_mask_selection.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/mask_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer_gl/objects/tract_drawing.h"

namespace {

// Buffers of this drawing alone, grown on demand.
std::vector<unsigned char> b_grey;

// The tracts that some mask of the object vector selects (one byte per
// tract), or null when the vector holds no mask.
unsigned char *mask_selection(PLIV_TractDO *TDO) {
  unsigned char *sel = nullptr;
  bool any = false;
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != MASK_type) continue;
    const auto *MDO = static_cast<const PLIV_MaskDO *>(PLIVg_DOv[i].OP);
    if (MDO == nullptr || std::strcmp(MDO->mtype, "VURAZO") == 0) continue;
    any = true;
    (void)PLIV_TractMaskIntersect(TDO, MDO, &sel);
  }
  // A null selection means every tract to the drawing, so when masks exist but no array came back,
  // a zeroed one is made to select none. The size is at least 1 because calloc of zero bytes may
  // itself return null.
  if (any && sel == nullptr) sel = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(
                                      std::max(1, Network_N_tracts(TDO->net, false))), 1));
  return sel;
}

}  // namespace

bool PLIV_DrawTractDO_basic(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_DrawTractDO_basic"};
  // The warning is given once per run, at the first call that has a viewer, whichever object is
  // being drawn.
  static bool warned = false;
  if (!warned && sv != nullptr) {
    warned = true;
    PLIV_S_Warn("Sover->EdgeStip not in use yet, though it is set ...\nStill need to trim the option listing a little, "
                "no need \nfor val based stippling. Pickmode is %d",
                sv->DO_PickMode);
  }
  PLIV_TRACT_AUX *TSaux = TDO != nullptr && sv != nullptr ? PLIV_ADO_TSaux(TDO) : nullptr;
  if (TSaux == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  VANDREL_NETWORK *net = TDO->net;
  if (net == nullptr) return true;
  const bool pick = sv->DO_PickMode != 0;
  // The pick pass does not use the line style, so only a visible drawing refuses other values.
  // This refusal and the one for missing pick colours come before PLIV_TractDrawing_Enter, so
  // there are no attribute stacks to pop.
  if (!pick && TDO->stippled != 0 && TDO->stippled != 1) {
    std::fprintf(stderr, "Error %s: Unrecognized Stipple option\n", FuncName);
    return false;
  }
  unsigned char *pick_cols = nullptr;
  if (pick && (pick_cols = PLIV_TractDrawing_PickColours(TDO, sv, FuncName)) == nullptr) return false;
  PLIV_TractDrawing_Enter(pick, false);
  const float *colv = nullptr;
  if (!pick) {
    if (TDO->stippled == 0) {
      glDisable(GL_LINE_SMOOTH);
    } else {
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(1, 0x00FF);
    }
    // Without a current colour plane the list is not fetched again, and the drawing uses whatever
    // TDO->colv already holds.
    if (PLIV_ADO_CurColPlane(TDO) != nullptr) TDO->colv = PLIV_GetColorList(sv, TDO->idcode_str);
    colv = TDO->colv;
    if (colv == nullptr) PLIV_S_Warn("Colv not found for %s\n", PLIV_ADO_sLabel(TDO));
  }
  // In the pick pass with MouseMode 2 the masks are left out, so every tract counts as selected
  // and can be picked.
  unsigned char *mask = pick && sv->MouseMode == 2 ? nullptr : mask_selection(TDO);
  int mode = TSaux->TractMask;
  if (mode == PLIV_TRACT_MASK_DIM || mode == PLIV_TRACT_MASK_ONE) {
    PLIV_S_Warn("No support for SW_SurfCont_TractMaskDim or SW_SurfCont_TractMaskHair for basic drawing.Gone gray. "
                "Interface not updated.");
    // The fallback is stored in the auxiliary record too, so the next drawing finds grey and does
    // not warn again.
    TSaux->TractMask = mode = PLIV_TRACT_MASK_GREY;
  }
  if (PLIV_TractStrips_Begin(TDO, pick, FuncName)) {
    // MaskGray is a percentage scaled to a byte and cut down to a whole number: 50 gives 127.
    const int grey = static_cast<int>(static_cast<double>(TSaux->MaskGray) * 2.55);
    if (mode == PLIV_TRACT_MASK_GREY) {
      const int most = PLIV_TDO_Max_tract_points(TDO);
      const size_t need = static_cast<size_t>(most > 0 ? most : 0) * 4;
      // Four bytes per point of the longest tract, so 200 points need 800. Growing refills the
      // whole buffer with one value, alpha included, which is why testing the first byte below is
      // enough to see a changed grey level.
      if (need > b_grey.size()) b_grey.assign(need, static_cast<unsigned char>(grey));
      if (!b_grey.empty() && b_grey[0] != grey) std::fill(b_grey.begin(), b_grey.end(), static_cast<unsigned char>(grey));
    }
    PLIV_TractStrips_Each(net, [&](const VANDREL_TRACT &tr, int T, int o) {
      const bool selected = mask == nullptr || mask[T] != 0;
      const bool drawn = mode == PLIV_TRACT_MASK_IGNORE || selected || mode == PLIV_TRACT_MASK_GREY;
      if (!(mode == PLIV_TRACT_MASK_HIDE || mode == PLIV_TRACT_MASK_GREY || mode == PLIV_TRACT_MASK_IGNORE) || !drawn)
        return;
      if (pick) {
        // The colour array is still off here, so the one colour set for the tract covers its whole
        // strip.
        glColor4ubv(pick_cols + 4 * static_cast<size_t>(T));
      } else if (colv != nullptr && (selected || mode == PLIV_TRACT_MASK_IGNORE)) {
        // o counts points and the list has four floats per point: a tract whose first point is
        // number 10 starts at float 40.
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colv + 4 * static_cast<size_t>(o));
      } else if (colv != nullptr && !b_grey.empty()) {
        glEnableClientState(GL_COLOR_ARRAY);
        // All bytes of the grey buffer are equal, so each tract can read it from the start,
        // whatever its o.
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, b_grey.data());
      } else {
        glDisableClientState(GL_COLOR_ARRAY);
      }
      PLIV_TractStrips_Draw(tr);
    });
    if (mode < PLIV_TRACT_MASK_HIDE || mode > PLIV_TRACT_MASK_IGNORE) PLIV_S_Err("Should not be here");
    PLIV_TractStrips_End();
  }
  // Enter has pushed the attribute stacks even when Begin refused, so this pop stays outside the
  // condition.
  PLIV_TractDrawing_Leave();
  std::free(mask);
  std::free(pick_cols);
  return true;
}
