// The multi-mask file (".zarl.mo"): the masks of the global mask
// controller, the mask expression and the tract-length limits as one markup
// group "MaskObjects" whose parts are one "Mask" group per mask.
//
//   PLIV_SaveMultiMasks_eng("session");        // writes session.zarl.mo
//   PLIV_LoadMultiMasks_eng("session.zarl.mo", true, true);
#pragma once

#define PLIV_MULTI_MASK_EXT ".zarl.mo"

// Writes the masks (shadow excluded) to fname with ".zarl.mo" added unless
// it ends with it.  An existing file is replaced only when the user answers
// yes to "Overwrite existing file?" (no question service: not replaced).
// With no mask nothing is written and an existing file is left as it was
// ("No masks, nothing written"); the result is then true.  The file is
// written beside its final name and moved into place once complete, so a
// failed write leaves an older file whole.  False after a message for a
// null name, a declined overwrite or a failed write.
bool PLIV_SaveMultiMasks_eng(const char *fname);
// The same, reporting a failure ("Null filename", "Failed saving masks")
// with a pop-up.
void PLIV_SaveMultiMasks(const char *fname);

// Reads the masks of fname (used as given).  Each mask is made and added
// first; only then is the mask with the code it was saved from deleted, so
// a part that cannot be made never costs a live mask.  Box and ball masks
// load whatever name of the shape they were saved with ("box", "cube",
// "ball", "sphere", any case).  With at least one mask made: the tract
// length limits and switch, the expression (put in the expression cell)
// and its switch, the masks table refilled (refill) and every viewer
// redrawn (redisplay).  True when the file held a "MaskObjects" group
// (whether or not a mask could be made); false after a message for a null
// name, a missing file, or a file that holds no such group.
bool PLIV_LoadMultiMasks_eng(const char *fname, bool refill, bool redisplay);
// The same with refill and redisplay on, reporting a failure ("Null
// filename", "Failed loading, and processing masks") with a pop-up.
void PLIV_LoadMultiMasks(const char *fname);
