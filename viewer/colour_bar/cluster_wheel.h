// The mouse wheel over the cluster table's values (connectedness distance
// and minimum area).
#pragma once

// The value after one wheel step in direction (-1 or +1) from v: steps of
// 100 above 1000, 10 above 100, 5 above 50 and 1 otherwise.  A step never
// crosses zero, where the meaning changes (a negative distance counts
// edges, a negative area counts nodes): it stops at 0 instead, and 0
// steps down no further (negative values are typed).  A value
// that is not finite is returned as it is.
float PLIV_ClustWheelValue(float v, int direction);
