// The entry of PLIVg_DOv that holds the object with an identifier code,
// over every kind of object (tracts, graph links and masks included).
#pragma once

// Index of the first entry whose object has the code (and, with kind >= 0,
// that kind), or -1; -1 for a null code.
int PLIV_input_object_index(const char *idcode, int kind = -1);
