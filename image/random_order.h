// A random ordering of an integer range, as the "count ... S" selector
// generator uses it.
#pragma once

// Every integer from min(bot,top) to max(bot,top) once, in random order;
// new (malloc), freed by the caller.  The seed 0 takes the time and process
// id.  Uses a private generator, so the process-wide random stream is not
// reseeded.
int* z_rand_order(int bot, int top, long seed);
