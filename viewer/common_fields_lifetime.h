// The making and the freeing of the common fields (common_fields.h).  They
// stand above the records that the fields' lists and shared controller
// hold (transforms, callbacks, the mask controller), whose free routines
// they hand to the lists and call.
//
//   PLIVg_CF = PLIV_Create_CommonFields();   // once, at start-up
//   ...
//   PLIV_Free_CommonFields(PLIVg_CF); PLIVg_CF = nullptr;
#pragma once

#include "viewer/common_fields.h"

// A new record with every default, read from the environment (bad values
// are warned about and replaced by their defaults).  The caller owns it and
// keeps it in PLIVg_CF.  Null, after "Error PLIV_Create_CommonFields: ...",
// when memory runs out or the drawn-ROI datum type cannot be defined.
PLIV_CommonFields *PLIV_Create_CommonFields(void);
// Releases everything the record owns and the record (null is accepted).
// True.  Help windows, the shared controller window and viewers are not
// released here.  The caller clears PLIVg_CF (and the message log this
// layer was handed, when it was this record's).
bool PLIV_Free_CommonFields(PLIV_CommonFields *cf);
