// Look-ups over the objects of an OpenDX file read by PLIV_OpenDX_Read
// (surface/datasets/opendx_files.h).  Texts are kept as written, quotes included,
// so names are matched by substring.
//
//   int n = 0;
//   PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read("lh.dx", &n);
//   ... PLIV_Find_OpenDX_Object_Class(dxv, n, "field", &count) ...
//   dxv = PLIV_Free_OpenDX_StructVec(dxv, n);
#pragma once

#include "surface/datasets/opendx_files.h"

// Releases the first n records and the array; returns null.
PLIV_OPENDX_STRUCT **PLIV_Free_OpenDX_StructVec(PLIV_OPENDX_STRUCT **dxv, int n);

// The first of the n objects whose name (object) / class contains `text`
// (case-sensitive), or null; *count receives how many do (0 for n <= 0).
// Objects without that text never match.
PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Name(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count);
PLIV_OPENDX_STRUCT *PLIV_Find_OpenDX_Object_Class(PLIV_OPENDX_STRUCT **dxv, int n, const char *text, int *count);
// The one object whose name contains the component value `value`; null
// when the value is null or no object or several do.
PLIV_OPENDX_STRUCT *PLIV_OpenDX_Component_Object(PLIV_OPENDX_STRUCT **dxv, int n, const char *value);
