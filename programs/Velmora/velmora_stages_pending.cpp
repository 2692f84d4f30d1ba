// Stand-ins for the volume-noise mapping, which its own module provides:
// the run stops with a clear message when volume noise is asked for.
#include "programs/Velmora/velmora_stages.h"
#include "runtime/messages.h"

namespace {

[[noreturn]] void not_built(const char *what) {
  ERROR_exit("%s is not built yet in this Velmora; no simulation can run", what);
}

}  // namespace

void velmora_setup_volume(velmora_domain *, const velmora_opts *) { not_built("Volume noise mapping"); }
bool velmora_map_volume_block(velmora_domain *, const velmora_opts *, velmora_block *) {
  not_built("Volume noise mapping");
}
void velmora_free_volume(velmora_domain *) {}
