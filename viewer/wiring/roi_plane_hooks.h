// Repainting the colour planes of drawn ROIs after the ROIs change, for
// the draw-ROI window and the brush strokes.
#pragma once

// Installs PLIV_Paint_SO_ROIplanes_w (over the common object vector for
// the brush strokes) as both repaint members.
void PLIV_install_roi_plane_hooks(void);
