// Render and transparency modes of one displayable object: setting a code
// directly (step 0) or stepping through the codes, the getter, and the two
// conversions between surface and volume transparency codes.
//
// Render codes (a surface's PolyMode): 0 the viewer's, 1 fill, 2 line,
// 3 points, 4 hide.  Surface transparency (TransMode): 0 the viewer's,
// 1..17 stipple level code-1, 17 also hides.  Volume transparency (the
// TransMode of the volume's auxiliary record): 0 the viewer's, 1 alpha
// blending, 2..18 stipple level code-2, 18 also hides.
#pragma once

// With step 0 stores mode (0 and 5 or more become fill); otherwise steps
// from PolyMode (or from mode when PolyMode is 0): -1 runs fill, line,
// points, hide, fill; +1 runs hide, points, line, fill, points.  When
// update_menu is set the controller's render menu follows.  Sets the
// polygon drawing state through the window operations.  False for a null
// object, or a volume without auxiliary record; volumes are left alone;
// other kinds get "Not ready for %s (%s)" and true.
bool PLIV_Set_ADO_RenderMode(void *ado, int mode, int step, int update_menu);
// With step 0 stores mode when it is a valid code of the object's kind,
// else 0 (shown); with a step steps by the unsigned 32-bit rule (surfaces
// modulo 16, volumes modulo 17); the shown flag follows the hide code.
// False for a null object or a volume without auxiliary record; other
// kinds: the message above and true.
bool PLIV_Set_ADO_TransMode(void *ado, int mode, int step, int update_menu);
// The stored code (surface or volume), 0 when there is none.
int PLIV_Get_ADO_TransMode(void *ado);
// Surface code to volume code (0 to 0, 1..17 plus one, 18 to 19); bad
// codes give 0 after "Bad TransMode %d, returning viewerdefault".
int PLIV_TransMode2ATransMode(int t);
// Volume code to surface code; 1 (alpha) gives 0 with a warning; bad codes
// give 0 after "Bad ATransMode %d, returning viewerdefault".
int PLIV_ATransMode2TransMode(int a);
