// The last step of every colour change made through the controllers: the
// object is marked for a colour remix in every viewer that shows it, and
// the viewer command engine redraws all visible viewers once.
#pragma once

// Marks object ado (surface, volume, graph dataset, tract, mask or CIFTI
// domain; a graph link stands for its graph dataset) for a remix and runs
// "RedisplayNow_AllVisible" once.  True when both were done; false after
// "Not ready for type %s" for other kinds, "Failed in PLIV_SetRemixFlag."
// or "Failed to redisplay." (both also logged with a pop-up).
bool PLIV_Remixedisplay(void *ado);
