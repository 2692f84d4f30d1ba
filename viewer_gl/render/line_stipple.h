// Random line-stipple patterns for glLineStipple: 16 pixels of which a
// given number are left out, in runs of a given width, chosen by a private
// generator (the process's random generator is never touched).
#pragma once

// The 16-bit pattern leaving out off_count of 16 pixels (0 solid, 16
// nothing), in runs of chunk_width pixels (1..16, else 2).  With
// varying_seed 0 the pattern is the same on every call; otherwise each
// call takes the next seed of a counter of its own.  An off count outside
// 0..16 prints "Error PLIV_StippleMask_rand: Bad stip %d" and is taken as 8.
unsigned short PLIV_StippleMask_rand(int off_count, int chunk_width, int varying_seed);
