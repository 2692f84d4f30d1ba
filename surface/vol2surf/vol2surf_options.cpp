// Options, records, map-function table and dumps of the volume-to-surface
// mapping.
#include "surface/vol2surf/vol2surf_options.h"

#include <cstdio>
#include <cstring>

#include "runtime/number_text.h"

// Turns map names into codes, fills an options record with its defaults and prints the mapping's
// records to standard error. The table here is the shared key: an entry's position is its
// TVK_MAP_* code, so tvk_map_type searches it by name while the command and 1-D writers index it
// by code. Its order must therefore follow the enum, as with "ave" at position 4 for TVK_MAP_AVE.
// Callers fill the defaults first and set single fields afterwards, because filling clears the
// whole record. The dumps leave the records unchanged and return -1 when there is nothing to show.
const char *const gtvk_map_names[TVK_MAP_FINAL] = {"none",   "mask",  "midpoint", "mask2",    "ave",    "count",
                                                   "min",    "max",   "max_abs",  "seg_vals", "median", "mode",
                                                   "nzmode", "nzave", "nzmin",    "nzmax"};

// A gpt_index of -1 keeps tvk_make_command from writing a -cmask option; 0 would already name the
// first sub-brick. The embedded sopt starts as all zeros, which differs from what
// tvk_fill_sopt_default sets: f_steps, for one, is 0 here and 1 there.
tvk_plugin_opts gtvk_plug_opts = {0,
                                  0,
                                  0,
                                  0,  // ready, map_all, use0, use1
                                  -1,
                                  -1,
                                  -1,
                                  -1,  // s0A, s0B, s1A, s1B
                                  -1,
                                  0.0f,  // gpt_index, gpt_thresh
                                  {nullptr, nullptr, nullptr, nullptr},
                                  nullptr,  // surf_vol
                                  {}};      // sopt

namespace {

// Handing a null pointer to %s is undefined in C, so optional texts pass through here on their way
// to a dump.
const char *text_or_null(const char *s) { return s != nullptr ? s : "<NULL>"; }

// Null prints nothing. fputs adds no line end, so the caller's text has to bring its own.
void print_info(const char *info) {
  if (info != nullptr) std::fputs(info, stderr);
}

const char *dset_validity(const THD_3DIM_DATASET *ds) { return ISVALID_DSET(ds) ? "valid" : "invalid"; }

}  // namespace

// The two kinds of absence stay distinguishable: with `none` set to "NULL", the plug-in dump shows
// NULL for no dataset and an empty field for a dataset without a disk record.
const char *tvk_dset_filecode(const THD_3DIM_DATASET *dset, const char *none) {
  if (dset == nullptr) return none;
  if (dset->dblk == nullptr || dset->dblk->diskptr == nullptr) return "";
  return dset->dblk->diskptr->filecode;
}

// The old contents are overwritten, not released. A record that already holds a command list must
// go through tvk_free_cmd first, or the list's memory is lost.
int tvk_fill_sopt_default(tvk_opts_t *sopt, int nsurf) {
  if (sopt == nullptr || nsurf < 1 || nsurf > 2) {
    std::fprintf(stderr, "** FSAD: bad params (%p,%d)\n", static_cast<void *>(sopt), nsurf);
    return 1;
  }
  // Besides giving a known start, this switches off what has no line below: the output names
  // become null, and use_norms, the f_ moves and the oob and oom rows become 0.
  std::memset(sopt, 0, sizeof(*sopt));
  // Two surfaces give each node a segment with a midpoint; a lone surface gives just the node's
  // own point unless normals are used, so the voxel at that point is taken.
  sopt->map = (nsurf == 2) ? TVK_MAP_MIDPOINT : TVK_MAP_MASK;
  // Negative means all sub-bricks; the 0 left by the memset would pick only the first.
  sopt->gp_index = -1;
  sopt->debug = 0;
  sopt->dnode = 0;
  sopt->no_head = 1;
  // 0x7e is 0x02+0x04+0x08+0x10+0x20+0x40, every TVK_SKIP_* bit except TVK_SKIP_NODES. The results
  // then keep the node column and one value column. tvk_write_outfile_zarl refuses results without
  // a node column, so that bit has to stay clear for its output.
  sopt->skip_cols = 0x7e;
  sopt->first_node = 0;
  sopt->last_node = 0;
  // The cleared value 0 would lie outside the permitted 1..9999 points per segment.
  sopt->f_steps = 1;
  return 0;
}

// "none" and an unknown name both give 0, so the result alone does not tell them apart;
// tvk_good_map_index turns 0 down in either case.
int tvk_map_type(const char *map_str) {
  if (map_str == nullptr) {
    std::fprintf(stderr, "** tvk_map_type: missing map_str parameter\n");
    return 0;
  }
  // Has to precede the loop, which would find "count" at position 5 and return 5. "mask2" gets no
  // such treatment: it comes back as 3 and is rejected later by tvk_good_map_index.
  if (std::strcmp(map_str, gtvk_map_names[TVK_MAP_COUNT]) == 0) return 0;
  for (int c = 0; c < TVK_MAP_FINAL; c++)
    if (std::strcmp(map_str, gtvk_map_names[c]) == 0) return c;
  return 0;
}

int tvk_good_map_index(int code, int over_steps_not_ok) {
  // Both ends are excluded: 0 is "none" and 16 is the table size, so 1 to 15 go on to the next
  // tests.
  if (code <= TVK_MAP_NONE || code >= TVK_MAP_FINAL) return 0;
  if (code == TVK_MAP_MASK2 || code == TVK_MAP_COUNT) return 0;
  // "seg_vals" gives one value per step instead of one per node. Code 9 therefore yields 0 when
  // the flag is 1 and 1 when it is 0, while "ave" (4) yields 1 either way.
  if (code == TVK_MAP_SEG_VALS && over_steps_not_ok) return 0;
  return 1;
}

int tvk_map_over_steps(int code) { return code == TVK_MAP_SEG_VALS ? 1 : 0; }

// The oob and oom settings are not part of this dump, and the command appears only as its count
// and pointer; disp_tvk_command prints its words.
int disp_tvk_opts_t(const char *info, const tvk_opts_t *sopt) {
  print_info(info);
  if (sopt == nullptr) {
    std::fprintf(stderr, "disp_tvk_opts_t: sopt == NULL\n");
    return -1;
  }
  // Format and arguments match by position alone, so a new field needs its conversion and its
  // argument at the same place in both lists. The casts are there because %p expects a void
  // pointer.
  std::fprintf(stderr,
               "tvk_opts_t struct at %p  :\n"
               "    map, gp_index         = %d, %d\n"
               "    debug, dnode          = %d, %d\n"
               "    no_head, skip_cols    = %d, %d\n"
               "    first_node, last_node = %d, %d\n"
               "    use_norms, norm_len   = %d, %f\n"
               "    norm_dir              = %d\n"
               "    f_index, f_steps      = %d, %d\n"
               "    f_p1_fr, f_pn_fr      = %f, %f\n"
               "    f_p1_mm, f_pn_mm      = %f, %f\n"
               "    outfile_1D            = %s\n"
               "    outfile_zarl          = %s\n"
               "    segc_file             = %s\n"
               "    fake, argc, argv      = %d, %d, %p\n",
               static_cast<const void *>(sopt), sopt->map, sopt->gp_index, sopt->debug, sopt->dnode, sopt->no_head,
               sopt->skip_cols, sopt->first_node, sopt->last_node, sopt->use_norms, sopt->norm_len, sopt->norm_dir,
               sopt->f_index, sopt->f_steps, sopt->f_p1_fr, sopt->f_pn_fr, sopt->f_p1_mm, sopt->f_pn_mm,
               text_or_null(sopt->outfile_1D), text_or_null(sopt->outfile_zarl), text_or_null(sopt->segc_file),
               sopt->cmd.fake, sopt->cmd.argc, static_cast<void *>(sopt->cmd.argv));
  return 0;
}

// Prints the number of surfaces but nothing from the surf entries themselves.
int disp_tvk_param_t(const char *info, const tvk_param_t *p) {
  print_info(info);
  if (p == nullptr) {
    std::fprintf(stderr, "disp_tvk_param_t: p == NULL\n");
    return -1;
  }
  std::fprintf(stderr,
               "tvk_param_t struct at     %p :\n"
               "    gpar  : vcheck      = %p : %s\n"
               "    cmask               = %p\n"
               "    nvox, over_steps    = %d, %d\n"
               "    nsurf               = %d\n",
               static_cast<const void *>(p), static_cast<void *>(p->gpar), dset_validity(p->gpar),
               static_cast<void *>(p->cmask), p->nvox, p->over_steps, p->nsurf);
  return 0;
}

// A null record gives -1 without a message, though the leading text has been printed by then.
int disp_tvk_results(const char *info, const tvk_results *r) {
  print_info(info);
  if (r == nullptr) return -1;
  std::fprintf(stderr,
               "tvk_results @ %p\n"
               "    nalloc, nused    = %d, %d\n"
               "    max_vals, memory = %d, %d\n"
               "    nodes, volind    = %p, %p\n"
               "    i, j, k          = %p, %p, %p\n"
               "    nvals, vals      = %p, %p\n"
               "    labels, nlab     = %p, %d\n",
               static_cast<const void *>(r), r->nalloc, r->nused, r->max_vals, r->memory, static_cast<void *>(r->nodes),
               static_cast<void *>(r->volind), static_cast<void *>(r->i), static_cast<void *>(r->j),
               static_cast<void *>(r->k), static_cast<void *>(r->nvals), static_cast<void *>(r->vals),
               static_cast<void *>(r->labels), r->nlab);
  return 0;
}

// Shows one row, the last one in use, which makes it suited to a call right after a row has been
// added. With nused = 5 it prints row 4.
int disp_surf_vals(const char *info, const tvk_results *r) {
  std::fprintf(stderr, "-------------------------------------------------\n");
  print_info(info);
  if (r == nullptr || r->nused < 1) {
    std::fprintf(stderr, "** no surf nodes defined\n");
    return -1;
  }
  const int row = r->nused - 1;
  // Skipped columns are null and print as 0, so a 0 in this dump can mean a missing column as well
  // as a real zero.
  auto col = [row](const int *a) { return a != nullptr ? a[row] : 0; };
  std::fprintf(stderr,
               "tvk_results vals for sd_index %d, node %d :\n"
               "    volind, (i, j, k) = %d, (%d, %d, %d)\n"
               "    nvals: values...  = %d:  ",
               row, col(r->nodes), col(r->volind), col(r->i), col(r->j), col(r->k), col(r->nvals));
  if (r->vals != nullptr) {
    const int ncols = (r->max_vals > 0) ? r->max_vals : 0;
    for (int c = 0; c < ncols; c++)
      if (r->vals[c] != nullptr) std::fprintf(stderr, "%s  ", format_float_compact_static(r->vals[c][row]));
  }
  std::fprintf(stderr, "\n");
  return 0;
}

// Prints one line per slot in use (num), not per slot allocated (nall).
int disp_mri_imarr(const char *info, const MRI_IMARR *dp) {
  print_info(info);
  if (dp == nullptr) {
    std::fprintf(stderr, "disp_mri_imarr: dp == NULL\n");
    return -1;
  }
  std::fprintf(stderr, "mri_imarr struct at %p :\n    num, nall = %d, %d\n", static_cast<const void *>(dp), dp->num,
               dp->nall);
  for (int c = 0; c < dp->num; c++) {
    std::fprintf(stderr, "    %3d: ", c);
    MRI_IMAGE *im = (dp->imarr != nullptr) ? dp->imarr[c] : nullptr;
    // Only float images are read, since the bytes of another kind would make no sense through a
    // float pointer. An empty slot or another kind leaves a line with just its index.
    const float *fp = (im != nullptr && im->kind == MRI_float) ? mri_float_ptr(im) : nullptr;
    if (fp != nullptr)
      for (int v = 0; v < im->nx; v++) std::fprintf(stderr, "%f  ", fp[v]);
    std::fprintf(stderr, "\n");
  }
  return 0;
}

// The embedded sopt is left out; disp_tvk_opts_t on its address prints it.
int disp_tvk_plugin_opts(const char *info, const tvk_plugin_opts *p) {
  print_info(info);
  if (p == nullptr) return -1;
  std::fprintf(stderr,
               "tvk_plugin_opts @ %p\n"
               "    ready      = %d\n"
               "    map_all    = %d\n"
               "    use0, use1 = %d, %d\n"
               "    s0A, s0B   = %d, %d\n"
               "    s1A, s1B   = %d, %d\n"
               "    gpt_index  = %d\n"
               "    gpt_thresh = %f\n"
               "    label[0,1] = %s, %s\n"
               "    label[2,3] = %s, %s\n"
               "    surf_vol   = %s\n",
               static_cast<const void *>(p), p->ready, p->map_all, p->use0, p->use1, p->s0A, p->s0B, p->s1A, p->s1B,
               p->gpt_index, p->gpt_thresh, text_or_null(p->label[0]), text_or_null(p->label[1]),
               text_or_null(p->label[2]), text_or_null(p->label[3]), tvk_dset_filecode(p->surf_vol, "NULL"));
  return 0;
}

int disp_range_3dmm(const char *info, const range_3dmm *dp) {
  print_info(info);
  if (dp == nullptr) return -1;
  std::fprintf(stderr,
               "range_3dmm struct at %p :\n"
               "    dset             = %p : %s\n"
               "    p1               = (%f, %f, %f)\n"
               "    pn               = (%f, %f, %f)\n"
               "    dset_min         = (%f, %f, %f)\n"
               "    dset_max         = (%f, %f, %f)\n"
               "    oob_check, debug = (%d, %d)\n",
               static_cast<const void *>(dp), static_cast<void *>(dp->dset), dset_validity(dp->dset), dp->p1[0],
               dp->p1[1], dp->p1[2], dp->pn[0], dp->pn[1], dp->pn[2], dp->dset_min[0], dp->dset_min[1], dp->dset_min[2],
               dp->dset_max[0], dp->dset_max[1], dp->dset_max[2], dp->oob_check, dp->debug);
  return 0;
}

// Takes no leading text, unlike the other dumps, and shows only counts and pointers.
// disp_mri_imarr on the address of ims prints the kept values.
int disp_range_3dmm_res(const range_3dmm_res *dp) {
  if (dp == nullptr) return -1;
  std::fprintf(stderr,
               "range_3dmm_res struct at %p :\n"
               "    ims.imarr         = %p\n"
               "    ims.num, ims.nall = %d, %d\n"
               "    repeats, masked   = %d, %d\n"
               "    oob, ifirst       = %d, %d\n"
               "    i3first[0,1,2]    = %d, %d, %d\n"
               "    i3arr             = %p\n",
               static_cast<const void *>(dp), static_cast<void *>(dp->ims.imarr), dp->ims.num, dp->ims.nall,
               dp->repeats, dp->masked, dp->oob, dp->ifirst, dp->i3first[0], dp->i3first[1], dp->i3first[2],
               static_cast<void *>(dp->i3arr));
  return 0;
}
