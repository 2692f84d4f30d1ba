// The name of the colour plane that receives colours from the volume
// viewer over the link, per kind of displayable object.
#pragma once

// "lh.FuncOrnu_00", "rh.FuncOrnu_00", "FuncOrnu_00" for surfaces by side;
// "VO.<label>.FuncOrnu_00", "TR.<label>...", "MS.<label>..." for volumes,
// tracts and masks; "Errific", after an error, for any other kind.  The
// text comes from a pool of ten and stays valid for ten further calls.
const char *PLIV_OrnuOverlayLabel(const void *ado, int n);
