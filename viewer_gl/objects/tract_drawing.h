// Drawing of tract objects: every tract a line strip drawn from the
// network's own point arrays through one shared index buffer, coloured per
// point from the viewer's colour list (or per tract by mask override
// colours, or by pick colour in the pick pass), in the line style of the
// current colour plane, with the mask modes of the tract auxiliary record
// for tracts that no shown mask selects and the mask controller's length
// window.  The GL state is the same after the call as before it.
#pragma once

#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/surface_viewer.h"

// Mask modes of PLIV_TRACT_AUX.TractMask for the tracts no mask selects.
enum {
  PLIV_TRACT_MASK_HIDE = 1,   // not drawn
  PLIV_TRACT_MASK_GREY = 2,   // grey (MaskGray)
  PLIV_TRACT_MASK_DIM = 3,    // own colours dimmed by MaskGray / 100
  PLIV_TRACT_MASK_ONE = 4,    // the first colours of the network, dimmed
  PLIV_TRACT_MASK_IGNORE = 5  // as if there were no masks
};

// Draws TDO in viewer sv (its pick colours in the pick pass).  True; also
// when there is nothing to draw (no network, a hidden line style, a mask
// mode outside 1..5 after "Should not be here", a thickness setting after
// "Not ready for thickness business").  False after "Error %s: NULL
// pointer." (no object, viewer or auxiliary record) or when the pick
// colours cannot be had.
bool PLIV_DrawTractDO(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv);
// The plain drawing, kept beside the one the viewer uses: the line style
// is the object's own (solid, or stippled 0x00FF; any other value: "Error
// %s: Unrecognized Stipple option" and false), every mask of the object
// vector selects tracts, "Dim" and "One" fall back to "Gry" (with a
// warning), grey tracts are drawn in one pass without stencil, and neither
// override colours nor the length window apply.
bool PLIV_DrawTractDO_basic(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv);

// Both drawings' line strips: one index buffer 0, 1, 2, ... shared by every
// tract object and viewer, grown to n indices on demand; a tract drawn as
// one strip from its points (vertex arrays on; nothing for a tract without
// points).
void PLIV_TractStrips_Reserve(int n);
void PLIV_TractStrips_Draw(const VANDREL_TRACT &tr);
// Calls fn(tract, T, o) for every tract of net in network order, with its
// network index T and the network index o of its first point.
template <typename Fn>
void PLIV_TractStrips_Each(const VANDREL_NETWORK *net, Fn fn) {
  int T = 0, o = 0;
  for (int b = 0; b < net->N_bundles; ++b) {
    const VANDREL_BUNDLE *bun = net->bundles[b];
    if (bun == nullptr) continue;
    for (int t = 0; t < bun->N_tracts; ++t, ++T) {
      const VANDREL_TRACT &tr = bun->tracts[t];
      fn(tr, T, o);
      o += tr.N_coords / 3;
    }
  }
}

// Both drawings' GL set-up and tear-down, in this order:
// PLIV_TractDrawing_Enter saves the enable, line, lighting, current colour
// (and with stencil, the stencil) state and the client vertex arrays, and
// in the pick pass switches off stippling, smoothing, lighting, blending,
// dithering and textures; PLIV_TractStrips_Begin refuses a thickness
// setting ("Not ready for thickness business" and false), or sets thin
// lines, grows the index buffer for the network's longest tract, colours
// through the emission, turns vertex arrays on and (outside the pick pass)
// sets blue where no colour is given, and is true; PLIV_TractStrips_End
// (after a true Begin) turns the arrays and the colour material off;
// PLIV_TractDrawing_Leave clears the emission and puts the saved state back.
// Messages here and below name the calling drawing, FuncName.
void PLIV_TractDrawing_Enter(bool pick, bool stencil);
bool PLIV_TractStrips_Begin(const PLIV_TractDO *TDO, bool pick, const char *FuncName);
void PLIV_TractStrips_End();
void PLIV_TractDrawing_Leave();
// The pick colours of TDO's tracts in viewer sv (caller frees), or null
// after "Failed to create colid for picking.".
unsigned char *PLIV_TractDrawing_PickColours(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv, const char *FuncName);
