/*
 * Runs the tests as one chain in which the first failure supplies the message.
 */
#include "surface/smoothing/smoothing_inputs.h"

#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

bool PLIV_smoothing_inputs_ok(const char *FuncName, const PLIV_SurfaceObject *SO, int N_iter, int vpn, const float *fin,
                              const float *fout) {
  const char *why = nullptr;
  // SO is tested before SO->FN is read, so the order matters. An N_iter of 0 counts as even and
  // passes.
  if (SO == nullptr)
    why = "NULL SO";
  else if (SO->FN == nullptr)
    why = "NULL SO->FN";
  else if (N_iter % 2)
    why = "N_iter must be an even number\n";
  else if (vpn < 1)
    why = "vpn < 1\n";
  else if (fin == nullptr)
    why = "NULL input values";
  else if (fout != nullptr && fout == fin)
    why = "fout_final_user == fin_orig";
  if (why == nullptr) return true;
  PLIV_SL_Err("%s", why);
  return false;
}
