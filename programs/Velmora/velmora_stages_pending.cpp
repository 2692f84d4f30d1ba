// Stand-ins for the stages that need surface loading, smoothing and the
// cluster sweep, which this build does not have yet.  The surface-input
// options are recognised (so that the rest of the command line is checked
// in full), and the first stage that needs a surface stops the run.
#include <cstdlib>
#include <cstring>

#include "programs/Velmora/velmora_stages.h"
#include "runtime/messages.h"

struct velmora_surface_input {
  std::vector<char> taken;
};

struct velmora_domain {
  int unused;
};

namespace {

[[noreturn]] void not_built(const char *what) {
  ERROR_exit("%s is not built yet in this Velmora; no simulation can run", what);
}

bool starts_with(const char *s, const char *p) { return strncmp(s, p, strlen(p)) == 0; }

// Number of file names a surface-file option takes.
int names_after(const char *opt) {
  static const char *const two[] = {"-i_sf", "-i_SF", "-i_vec", "-i_1d", "-i_VEC", "-i_1D"};
  for (const char *t : two)
    if (strcmp(opt, t) == 0) return 2;
  return 1;
}

}  // namespace

velmora_surface_input *velmora_take_surface_options(int argc, char **argv) {
  auto *in = new velmora_surface_input;
  in->taken.assign(size_t(argc > 0 ? argc : 1), 0);
  for (int k = 1; k < argc; k++) {
    const char *a = argv[k];
    int take = 0;
    if (strcmp(a, "-spec") == 0 || (starts_with(a, "-surf_") && strlen(a) == 7) || strcmp(a, "-surf") == 0) {
      take = 1;
    } else if (strcmp(a, "-sv") == 0) {
      take = (k + 2 < argc && argv[k + 2][0] != '-') ? 2 : 1;
    } else if (strcmp(a, "-i") == 0 || starts_with(a, "-i_")) {
      take = names_after(a);
    } else if (strcmp(a, "-anatomical") == 0 || strcmp(a, "-onestate") == 0) {
      in->taken[size_t(k)] = 1;
      continue;
    } else {
      continue;
    }
    if (k + take >= argc) ERROR_exit("Need a value after %s", a);
    for (int j = 0; j <= take; j++) in->taken[size_t(k + j)] = 1;
    k += take;
  }
  return in;
}

const char *velmora_surface_taken(const velmora_surface_input *in) { return in->taken.data(); }

void velmora_free_surface_input(velmora_surface_input *in) { delete in; }

velmora_domain *velmora_setup_domain(const velmora_opts *, const velmora_surface_input *) {
  not_built("Surface loading");
}

velmora_domain_info velmora_domain_summary(const velmora_domain *) { not_built("Surface loading"); }

void velmora_free_domain(velmora_domain *d) { delete d; }

void velmora_prepare_smoothing(velmora_domain *, velmora_opts *) { not_built("Surface smoothing"); }

void velmora_calibrate_acf(velmora_domain *, const velmora_opts *, std::string *) {
  not_built("ACF calibration");
}

bool velmora_make_block(velmora_domain *, const velmora_opts *, velmora_block *) { not_built("Noise generation"); }

bool velmora_smooth_field(velmora_domain *, const velmora_opts *, int, float *) { not_built("Surface smoothing"); }

bool velmora_measure_field(velmora_domain *, const velmora_opts *, const float *, int,
                           double *const[VELMORA_N_MODES]) {
  not_built("Cluster measurement");
}
