// Start-up of the viewer's drawing library: installs the drawing members of
// the surface library's upcall table (GL state queries and switches,
// quadrics, the draw-mask mode, cross hair and object vector's entries, the
// selection markers' makers and releasers) and of the viewer's (the light
// position, the cross hair's maker and releaser), and initialises the
// bitmap-font toolkit once.  Call it once before the first viewer window is made.
#pragma once

// Installs the hooks (again on a repeated call) and initialises the font
// toolkit on the first call only.
void PLIV_viewer_gl_startup(void);
