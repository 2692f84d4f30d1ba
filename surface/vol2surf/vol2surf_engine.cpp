// Volume-to-surface mapping: the checks of the inputs and surfaces, the
// run of allocation, node loop and compaction, and the entry points.
#include "surface/vol2surf/vol2surf_engine.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/vol2surf/vol2surf_engine_internal.h"
#include "surface/vol2surf/vol2surf_outputs.h"

using namespace vol2surf_engine_internal;

namespace {

// Returns 0 when the run may start, else 1 after printing the first problem found. The order
// matters: the map range is tested before the name table is indexed, and the dataset before its
// voxel and sub-brick counts are read.
int validate_tvk_inputs(const tvk_opts_t *sopt, const tvk_param_t *p) {
  if (sopt->map < 1 || sopt->map >= TVK_MAP_FINAL) {
    std::fprintf(stderr, "** invalid mapping index %d\n", sopt->map);
    return 1;
  }
  // The index must survive the trip to its name and back. Index 5 does not: its name is not
  // accepted by tvk_map_type, so that map is refused although it lies in range.
  if (tvk_map_type(gtvk_map_names[sopt->map]) != sopt->map) {
    std::fprintf(stderr, "** mapping index failure for %d\n", sopt->map);
    return 1;
  }
  if (sopt->f_steps < 1 || sopt->f_steps > 9999) {
    std::fprintf(stderr, "** invalid f_steps = %d\n", sopt->f_steps);
    return 1;
  }
  if (p->gpar == nullptr || !ISVALID_DSET(p->gpar) || p->gpar->daxes == nullptr) {
    std::fprintf(stderr, "** vv2si: no dset?\n");
    return 1;
  }
  // Compared in 64 bits, so a dataset with more voxels than an int can hold does not match by
  // wrapping round.
  if (static_cast<int64_t>(p->nvox) != DSET_NVOX(p->gpar)) {
    std::fprintf(stderr, "** invalid voxel count (%d) for grid_parent\n", p->nvox);
    return 1;
  }
  // Negative values pass on purpose of the range: -1 selects no single sub-brick. With three
  // sub-bricks, 2 is the last index accepted.
  if (sopt->gp_index >= DSET_NVALS(p->gpar)) {
    std::fprintf(stderr, "** gp_index (%d) > max grid_parent index (%d)\n", sopt->gp_index, DSET_NVALS(p->gpar) - 1);
    return 1;
  }
  if (p->nsurf < 1 || p->nsurf > 2) {
    std::fprintf(stderr, "** invalid: nsurf = %d must be in [%d,%d]\n", p->nsurf, 1, 2);
    return 1;
  }
  // The surface count was limited to 2 above, which keeps this index inside p->surf.
  for (int s = 0; s < p->nsurf; s++)
    if (is_valid_PLIV_surface(&p->surf[s]) != 0) return 1;
  // Normals are looked up on the first surface alone.
  if (sopt->use_norms && p->surf[0].norm == nullptr) {
    std::fprintf(stderr, "** missing surface normals for surface '%s'\n", surf_label(&p->surf[0]));
    return 1;
  }
  // Node n of one surface is paired with node n of the other, so unequal counts would leave nodes
  // without a partner.
  if (p->nsurf == 2 && p->surf[0].num_ixyz != p->surf[1].num_ixyz) {
    std::fprintf(stderr, "** invalid surfaces, different # nodes (%d,%d)\n", p->surf[0].num_ixyz, p->surf[1].num_ixyz);
    return 1;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- public
int is_valid_PLIV_surface(const PLIV_surface *s) {
  // The result is the number of defects, 0 for a usable surface. A null pointer returns at once
  // because the checks below read the record; those run to the end, so one call reports each
  // defect.
  if (s == nullptr) {
    std::fprintf(stderr, "** ivSs: no surface\n");
    return 1;
  }
  int defects = 0;
  const char *lab = surf_label(s);
  if (s->type != PLIV_SURFACE_TYPE) {
    std::fprintf(stderr, "** surf '%s': invalid type %d\n", lab, s->type);
    defects++;
  }
  // More nodes allocated than in use is refused; fewer, also refused here, would read past the node array.
  if (s->num_ixyz < 0 || s->num_ixyz < s->nall_ixyz || s->nall_ixyz < s->num_ixyz) {
    std::fprintf(stderr, "** surf '%s': invalid num_ixyz = %d, nall_ixyz = %d\n", lab, s->num_ixyz, s->nall_ixyz);
    defects++;
  }
  if (s->seq == 0 || s->sorted == 0 || s->seqbase != 0) {
    std::fprintf(stderr, "** surf '%s': invalid seq, sort or base (%d, %d, %d)\n", lab, s->seq, s->sorted, s->seqbase);
    defects++;
  }
  if (s->ixyz == nullptr) {
    std::fprintf(stderr, "** surf '%s': invalid, missing nodes\n", lab);
    defects++;
  }
  return defects;
}

// Runs one mapping on a filled parameter record. The caller owns the result and releases it with
// free_tvk_results; null means the run was refused or failed.
tvk_results *tarvish(tvk_opts_t *sopt, tvk_param_t *p) {
  if (sopt == nullptr || p == nullptr) {
    std::fprintf(stderr, "** smd_wo - bad params (%p,%p)\n", static_cast<void *>(sopt), static_cast<void *>(p));
    return nullptr;
  }
  if (validate_tvk_inputs(sopt, p) != 0) return nullptr;
  if (sopt->map == TVK_MAP_NONE) {
    std::fprintf(stderr, "** tvk wo: invalid map %d\n", sopt->map);
    return nullptr;
  }
  tvk_results *r = allocate_output_mem(sopt, p);
  if (r == nullptr) return nullptr;
  if (sopt->debug > 1) disp_tvk_param_t("-d post alloc_output_mem : ", p);
  map_nodes(sopt, p, r);
  // Runs after the node loop, when the number of rows in use is known. If it fails the partly
  // built result is freed here, as the caller gets null.
  if (compact_results(r, sopt->skip_cols, sopt->debug) != 0) {
    free_tvk_results(r);
    return nullptr;
  }
  if (sopt->debug > 1) disp_tvk_results("-d post surf creation : ", r);
  return r;
}

// Builds the parameter record, runs the mapping and writes the requested files. The caller's
// options are changed on the way, for instance f_steps and the recorded command, so reusing them
// for another run carries those changes along.
tvk_results *opt_tarvish(THD_3DIM_DATASET *gpar, tvk_opts_t *sopt, const PLIV_surface *surfA, const PLIV_surface *surfB,
                         unsigned char *cmask) {
  if (gpar == nullptr || sopt == nullptr) return nullptr;
  // Also catches a null first surface, which is copied further down.
  if (is_valid_PLIV_surface(surfA) != 0) return nullptr;
  if (surfB != nullptr && is_valid_PLIV_surface(surfB) != 0) return nullptr;
  if (!ISVALID_DSET(gpar) || gpar->daxes == nullptr) {
    std::fprintf(stderr, "** vv2si: no dset?\n");
    return nullptr;
  }
  const int64_t nvox = DSET_NVOX(gpar);
  // The record keeps the count in an int. A grid of 2048 in each direction has 8589934592 voxels,
  // above the limit of 2147483647, and must be refused before the cast.
  if (nvox > INT_MAX) {
    std::fprintf(stderr, "** invalid voxel count (%lld) for grid_parent\n", static_cast<long long>(nvox));
    return nullptr;
  }
  tvk_param_t p;
  std::memset(&p, 0, sizeof(p));
  p.gpar = gpar;
  p.cmask = cmask;
  p.nvox = static_cast<int>(nvox);
  p.over_steps = tvk_map_over_steps(sopt->map);
  p.nsurf = (surfB != nullptr) ? 2 : 1;
  // A shallow copy: node and normal arrays still belong to the caller and must stay alive during
  // the run.
  p.surf[0] = *surfA;
  if (surfB != nullptr) p.surf[1] = *surfB;
  if (p.nsurf == 1 && !sopt->use_norms) sopt->f_steps = 1;
  if (sopt->debug > 2) disp_tvk_opts_t("-- tvk options: ", sopt);

  // The command is built after the run, so it sees the options as the run left them; a last node
  // of 0 has by then become the real last index.
  tvk_results *r = tarvish(sopt, &p);
  (void)tvk_make_command(sopt, &p);
  // The level tested is that of the global plug-in options, not the one in sopt.
  if (gtvk_plug_opts.sopt.debug >= 2) (void)disp_tvk_command(sopt);

  if (r != nullptr) {
    if (sopt->outfile_1D != nullptr) {
      // Tested before writing, because afterwards the name is taken in any case. The writer's
      // status is not passed on, so a refused file still leaves the caller its results.
      if (PLIV_TemporaryOutput::taken(sopt->outfile_1D) && THD_overwrite_allowed())
        std::fprintf(stderr, "** over-writing 1D output file '%s'\n", sopt->outfile_1D);
      (void)tvk_write_outfile_1D(sopt, r, p.surf[0].label);
    }
    if (sopt->outfile_zarl != nullptr) {
      if (PLIV_TemporaryOutput::taken(sopt->outfile_zarl) && THD_overwrite_allowed())
        std::fprintf(stderr, "** over-writing zarl output file '%s'\n", sopt->outfile_zarl);
      (void)tvk_write_outfile_NSD(r, sopt, &p, 0);
    }
  }
  // Releases a command built here, and leaves one that is not marked as built alone.
  if (sopt->cmd.fake) tvk_free_cmd(sopt);
  return r;
}

// Plug-in entry for one sub-brick. Without use_defaults it works directly on the global options,
// so changes made during the run persist into the next call.
tvk_results *ornu_tarvish(THD_3DIM_DATASET *gpar, int gp_index, const PLIV_surface *surfA, const PLIV_surface *surfB,
                          unsigned char *cmask, int use_defaults) {
  tvk_opts_t fresh;
  tvk_opts_t *sopt = &gtvk_plug_opts.sopt;
  if (use_defaults) {
    if (tvk_fill_sopt_default(&fresh, surfB != nullptr ? 2 : 1) != 0) return nullptr;
    // The debug level and debug node chosen in the plug-in still apply when the other settings
    // come from the defaults.
    fresh.debug = gtvk_plug_opts.sopt.debug;
    fresh.dnode = gtvk_plug_opts.sopt.dnode;
    sopt = &fresh;
  }
  // Set after the defaults are filled in, since those reset gp_index to -1.
  sopt->gp_index = gp_index;
  return opt_tarvish(gpar, sopt, surfA, surfB, cmask);
}
