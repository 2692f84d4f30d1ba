// The checks that the iterative smoothers make of their inputs before any
// work.
#pragma once

struct PLIV_SurfaceObject;

// True when SO (with its first-neighbour list) and fin are there, N_iter is
// even, vpn is at least 1 and fout (when given) is not fin; otherwise false
// after an error report under the smoother's name.
bool PLIV_smoothing_inputs_ok(const char *FuncName, const PLIV_SurfaceObject *SO, int N_iter, int vpn, const float *fin,
                              const float *fout);
