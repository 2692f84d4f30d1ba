// Stand-ins for the stages that other modules of Velmora provide: the ACF
// calibration and mixture fields, and the volume-noise mapping.  Each stops
// the run with a clear message when it is reached.
#include "programs/Velmora/velmora_domain.h"
#include "programs/Velmora/velmora_stages.h"
#include "runtime/messages.h"

namespace {

[[noreturn]] void not_built(const char *what) {
  ERROR_exit("%s is not built yet in this Velmora; no simulation can run", what);
}

}  // namespace

void velmora_calibrate_acf(velmora_domain *, const velmora_opts *, std::string *) { not_built("ACF calibration"); }
double velmora_acf_choose_sigma(velmora_domain *, velmora_opts *) { not_built("ACF calibration"); }
bool velmora_acf_make_block(velmora_domain *, const velmora_opts *, velmora_block *) {
  not_built("ACF mixture noise");
}

void velmora_setup_volume(velmora_domain *, const velmora_opts *) { not_built("Volume noise mapping"); }
bool velmora_map_volume_block(velmora_domain *, const velmora_opts *, velmora_block *) {
  not_built("Volume noise mapping");
}
void velmora_free_volume(velmora_domain *) {}
