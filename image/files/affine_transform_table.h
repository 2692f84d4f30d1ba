// A 4x4 affine transform read from a 1-D table of 12 or 16 numbers (in a
// row or a column) or of 3 or 4 rows of 4; the last row must be 0 0 0 1.
#pragma once

#include "image/mri_image.h"

// New 4x4 float image holding M (element (r, c) at r + 4c), named name;
// a trailing quote transposes it ("Transposing xform!").  Standard-input
// names read standard input.  Null for a null or empty name, an unreadable
// table, another shape or a bad fourth row (after a message).
MRI_IMAGE *mri_read_4x4AffXfrm_1D(const char *name);
