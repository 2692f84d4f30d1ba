// Per-slice acquisition offsets of a multi-slice volume from the name of an
// acquisition order or from a file of times.
#pragma once

// A new array of n slice offsets (seconds within the TR; freed by the caller
// with free), or null.  Names, exactly as written: "alt+z"/"altplus",
// "alt+z2", "alt-z"/"altminus", "alt-z2", "seq+z"/"seqplus",
// "seq-z"/"seqminus"; a null or empty pattern, "zero" or "simult" (any case)
// gives all zeros; "@file" reads the offsets from a 1-D file (its first n
// values down the columns; a file that cannot be read, holds too few values
// or a value outside 0..TR is fatal).  A negative TR counts as 1.  Null for
// n < 1, and with the error "Unknown tpattern = %s" for any other name.
float *THD_tpattern_offsets(int n, const char *pattern, float TR);
