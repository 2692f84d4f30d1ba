// Node values shown as node colours: the element "Node_RGBAb" (N_Node rows;
// columns "node index" (Node_Index), "red", "green", "blue", "alpha"
// (Rb_col .. Ab_col, bytes, alpha always 255)) that a program sends to a
// running viewer while it reports progress.
//
//   NI_element *nel = PLIV_NodeVal2irgba_nel(SO, vals, SO->idcode_str, 0);
//   ... send, NI_free_element(nel) ...
//   PLIV_NodeVal2irgba_nel(nullptr, nullptr, nullptr, 1);   // release
//
// The values are mapped on the colour map "byr64".  The range is fixed by
// the first call for an instance identifier (symmetric about 0 when the
// values straddle 0), so successive updates of one surface share one scale;
// a new identifier, or clean-up code 1 or -1, starts a new range.
#pragma once

#include "markup/ni_element.h"

struct PLIV_SurfaceObject;

// Clean-up codes of PLIV_NodeVal2irgba_nel.
enum { PLIV_IRGBA_KEEP = 0, PLIV_IRGBA_RELEASE = 1, PLIV_IRGBA_LAST = -1 };

// A new "Node_RGBAb" element (caller frees with NI_free_element) colouring
// V (SO->N_Node values, not changed) for the colouring identified by
// instanceID.  cleanup 1 releases the colouring context and returns null
// (no other argument is read); -1 makes the element, then releases it.
// Null after a message for a null identifier or surface, a surface without
// nodes, null values, or a failed map, range, mapping or element.
NI_element *PLIV_NodeVal2irgba_nel(const PLIV_SurfaceObject *SO, const float *V, const char *instanceID, int cleanup);
