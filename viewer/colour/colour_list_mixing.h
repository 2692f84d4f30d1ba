// Mixing the colour planes of the objects a viewer shows into the viewer's
// colour lists before it redraws: each list flagged for remixing (Remix) is
// mixed again once, by the mixing that suits its object's kind.
//
//   PLIV_SetShownLocalRemixFlag(sv);   // after a plane changed
//   if (!PLIV_MixColors(sv)) ...       // before drawing
#pragma once

#include "viewer/surface_viewer.h"

// Mixes the planes of the object ado (its first field the kind code) into
// glcolar (4 floats per element) for viewer sv: surfaces through
// PLIV_Overlays_2_GLCOLAR4_SO; a mask has nothing to mix (true).  Tract,
// volume and graph-dataset objects keep their planes in records this build
// does not have: false after "Mixing of %s objects is not available".
// Domain objects, datasets and other kinds: false after a message.  A null
// ado gives false silently.
bool PLIV_Overlays_2_GLCOLAR4(void *ado, PLIV_SurfaceViewer *sv, float *glcolar);

// Walks sv's colour lists in order and remixes each one with Remix set
// (adding 1 to its RemixID, clearing Remix on success).  Lists of domain
// objects are passed over with their flag kept; those of tracts and
// volumes, which this build cannot mix, keep their colours (a warning the
// first time) so that the other objects are still drawn.  False after a message for a null
// viewer, a list whose object is not found, a kind with no colours to mix,
// or a failed mix (lists before it are mixed, the rest are not visited).
bool PLIV_MixColors(PLIV_SurfaceViewer *sv);
