// Command record and output writers of the volume-to-surface mapping.
#include "surface/vol2surf/vol2surf_outputs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/formats/dataset_attributes.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/zarl_files.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_system.h"
#include "runtime/ni_memory.h"
#include "runtime/number_text.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/history_notes.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"

namespace {

// Builds the command line equivalent to a mapping call and writes the result rows as a text table,
// a surface dataset or a single data element. ArgList appends words through loc_add_2_list and
// carries the capacity, which the command record does not store. tvk_make_command has to run
// before the dataset writer if the file's history is to name the command. Each writer asks
// tvk_output_may_be_written before it creates anything. The dataset and element writers can
// release the value columns as they finish, so a caller wanting several outputs passes free_vals
// only to the last.
struct ArgList {
  tvk_cmd_t *cmd;
  // Starting at 0 makes the first add reset argc and argv, so an ArgList must be put on a command
  // that has already been emptied; an older list would be dropped unreleased.
  int nall = 0;
  void add(const char *s) { loc_add_2_list(&cmd->argv, &nall, &cmd->argc, s); }
  void add(const std::string &s) { add(s.c_str()); }
  void add_int(int v) { add(std::to_string(v)); }
  void add_float(float v) { add(std::string(format_float_compact_static(v))); }
};

// The argument order is fixed as text, integer, float, float, and a format may stop early, because
// printf ignores surplus arguments. The -cmask text for a threshold of zero or less uses only the
// first float. Text beyond the buffer is cut off, not overrun.
std::string fmt_text(const char *fmt, const char *s, int i, float a, float b) {
  char buf[THD_MAX_NAME + 256];
  std::snprintf(buf, sizeof(buf), fmt, s, i, a, b);
  return buf;
}

}  // namespace

// Returns 1 for a null name, a free name, or a taken name with over-writing allowed. The message
// appears only on refusal, so the writers return without adding their own.
int tvk_output_may_be_written(const char *fname) {
  // a name taken in any form counts, a dangling link too
  if (fname == nullptr || !PLIV_TemporaryOutput::taken(fname) || THD_overwrite_allowed()) return 1;
  std::fprintf(stderr, "** refusing to over-write '%s' (use -overwrite)\n", fname);
  return 0;
}

// Appends a private copy of str, so the caller may pass temporary text. A null str is ignored,
// which would leave an option without its value; callers supply a substitute text instead. On a
// failed allocation the entries already present stay valid and the count is unchanged.
void loc_add_2_list(char ***list, int *nall, int *nused, const char *str) {
  if (list == nullptr || nall == nullptr || nused == nullptr || str == nullptr) return;
  // A capacity below 1 declares the list empty whatever the other two hold, so they need no
  // setting up by the caller.
  if (*nall < 1) {
    *nall = 0;
    *nused = 0;
    *list = nullptr;
  }
  // Room grows by 32 pointers at a time: the first text allocates 32 and the 33rd raises that to
  // 64. The result of realloc goes to a separate pointer because on failure the old block still
  // exists and must not be lost.
  if (*nused >= *nall) {
    const int grown = *nall + 32;
    char **nl = static_cast<char **>(std::realloc(*list, sizeof(char *) * static_cast<size_t>(grown)));
    if (nl == nullptr) {
      std::fprintf(stderr, "** LA2L: cannot alloc list\n");
      return;
    }
    *list = nl;
    *nall = grown;
  }
  char *copy = strdup(str);
  if (copy == nullptr) {
    std::fprintf(stderr, "** LA2L: cannot alloc list\n");
    return;
  }
  (*list)[(*nused)++] = copy;
}

// Frees the words and then the array, and resets the fields so that a second call does nothing.
// The argc and argv here have to be ones built with loc_add_2_list, since each word is passed to
// free.
void tvk_free_cmd(tvk_opts_t *sopt) {
  if (sopt == nullptr) return;
  if (sopt->cmd.argc > 0 && sopt->cmd.argv != nullptr) {
    for (int c = 0; c < sopt->cmd.argc; c++) std::free(sopt->cmd.argv[c]);
    std::free(sopt->cmd.argv);
    sopt->cmd.fake = 0;
    sopt->cmd.argc = 0;
    sopt->cmd.argv = nullptr;
  }
}

// Replaces any earlier command in sopt. Besides its arguments it reads the process-wide
// gtvk_plug_opts for the surface volume and the threshold, so that record must be current when
// this runs. Options still at their neutral value are mostly left out to keep the line short. The
// result is 0 in every case, null arguments included.
int tvk_make_command(tvk_opts_t *sopt, const tvk_param_t *p) {
  if (sopt == nullptr || p == nullptr) return 0;
  tvk_free_cmd(sopt);
  sopt->cmd.argc = 0;
  sopt->cmd.argv = nullptr;
  ArgList a{&sopt->cmd};
  const PLIV_surface &sa = p->surf[0];
  a.add("Quennet");
  a.add("-spec");
  a.add(sa.spec_file[0] != '\0' ? sa.spec_file : "NO_SPEC_FILE");
  a.add("-surf_A");
  a.add(sa.label);
  if (p->nsurf == 2) {
    a.add("-surf_B");
    a.add(p->surf[1].label);
  }
  a.add("-sv");
  a.add(tvk_dset_filecode(gtvk_plug_opts.surf_vol, "UNKNOWN_SURF_VOL"));
  // The empty substitute keeps a null out of the list. A null would be skipped by loc_add_2_list,
  // and "-gp_index" would then stand where the value of -grid_parent belongs.
  const char *gp_code = tvk_dset_filecode(p->gpar, "");
  a.add("-grid_parent");
  a.add(gp_code);
  a.add("-gp_index");
  a.add_int(sopt->gp_index);
  a.add("-map_func");
  // The range test guards the table lookup, as map is a plain int that a caller may have set to
  // anything.
  a.add((sopt->map >= 0 && sopt->map < TVK_MAP_FINAL) ? gtvk_map_names[sopt->map] : "none");
  a.add("-f_steps");
  a.add_int(sopt->f_steps);
  a.add("-f_index");
  a.add(sopt->f_index == 0 ? "voxels" : "nodes");
  // A negative index means no threshold. With file code "f", index 2 and threshold 1.5 the word
  // becomes "-a f[2] -expr astep(a,1.500000)+equals(a,1.500000)"; with threshold 0 the equals term
  // is dropped and "-a f[2] -expr astep(a,0.000000)" remains.
  if (gtvk_plug_opts.gpt_index >= 0) {
    const float t = gtvk_plug_opts.gpt_thresh;
    a.add("-cmask");
    if (t > 0.0f)
      a.add(fmt_text("-a %s[%d] -expr astep(a,%f)+equals(a,%f)", gp_code, gtvk_plug_opts.gpt_index, t, t));
    else
      a.add(fmt_text("-a %s[%d] -expr astep(a,%f)", gp_code, gtvk_plug_opts.gpt_index, t, t));
  }
  if (sopt->first_node > 0) {
    a.add("-first_node");
    a.add_int(sopt->first_node);
  }
  // Nodes count from 0, so num_ixyz - 1 is the last one and asking for it equals the default. On a
  // surface of 1000 nodes, 500 is written while 0 and 999 are not.
  if (sopt->last_node > 0 && sopt->last_node < sa.num_ixyz - 1) {
    a.add("-last_node");
    a.add_int(sopt->last_node);
  }
  if (sopt->use_norms) {
    a.add("-use_norms");
    if (sopt->norm_len != 0.0f) {
      a.add("-norm_len");
      a.add_float(sopt->norm_len);
    }
  }
  // The two arrays run in parallel, value m with name m, so a new move option must enter both at
  // the same position and raise the loop bound.
  const float moves[4] = {sopt->f_p1_fr, sopt->f_pn_fr, sopt->f_p1_mm, sopt->f_pn_mm};
  const char *move_names[4] = {"-f_p1_fr", "-f_pn_fr", "-f_p1_mm", "-f_pn_mm"};
  for (int m = 0; m < 4; m++)
    if (moves[m] != 0.0f) {
      a.add(move_names[m]);
      a.add_float(moves[m]);
    }
  // Index and value matter only when rows for segments outside the grid are wanted, and each is
  // written only when it differs from 0.
  if (sopt->oob.show) {
    if (sopt->oob.index > 0) {
      a.add("-oob_index");
      a.add_int(sopt->oob.index);
    }
    if (sopt->oob.value != 0.0f) {
      a.add("-oob_value");
      a.add_float(sopt->oob.value);
    }
  }
  // The datablock is tested first because the sub-brick count is read through it.
  if (p->gpar != nullptr && p->gpar->dblk != nullptr && DSET_NVALS(p->gpar) > 1) a.add("-outcols_ornu_NSD");
  if (sopt->debug != 0) {
    a.add("-debug");
    a.add_int(sopt->debug);
  }
  if (sopt->dnode != 0) {
    a.add("-dnode");
    a.add_int(sopt->dnode);
  }
  if (sopt->segc_file != nullptr) {
    a.add("-save_seg_coords");
    a.add(sopt->segc_file);
  }
  if (sopt->outfile_1D != nullptr) {
    a.add("-out_1D");
    a.add(sopt->outfile_1D);
  }
  if (sopt->outfile_zarl != nullptr) {
    a.add("-out_zarl");
    a.add(sopt->outfile_zarl);
  }
  // Marks the command as built here and not typed by a user; tvk_write_outfile_NSD chooses the
  // program name in the history by it.
  sopt->cmd.fake = 1;
  return 0;
}

// Writes to standard output, unlike the diagnostic dumps, which use standard error. Returns 1
// without printing when there is no command or just a program name.
int disp_tvk_command(const tvk_opts_t *sopt) {
  if (sopt == nullptr || sopt->cmd.argc < 2 || sopt->cmd.argv == nullptr || sopt->cmd.argv[0] == nullptr) return 1;
  std::printf(
      "------------------------------------------------------\n"
      "+d applying tarvish similar to the following command:\n");
  for (int c = 0; c < sopt->cmd.argc; c++) {
    const char *s = sopt->cmd.argv[c];
    if (s == nullptr) continue;
    // Parentheses and brackets have a meaning in a shell, so words such as "f[2]" or the -cmask
    // expression are quoted to let the line be pasted.
    if (std::strchr(s, '(') != nullptr || std::strchr(s, '[') != nullptr)
      std::printf("'%s' ", s);
    else
      std::printf("%s ", s);
  }
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}

// Returns 0 on success and -1 otherwise, also when no 1-D name is set. Null columns are left out
// of the rows, so the layout depends on which columns the mapping kept.
int tvk_write_outfile_1D(const tvk_opts_t *sopt, const tvk_results *r, const char *label) {
  if (sopt == nullptr || r == nullptr || sopt->outfile_1D == nullptr) return -1;
  const char *fname = sopt->outfile_1D;
  if (!tvk_output_may_be_written(fname)) return -1;
  // written beside the name and moved into place once whole
  PLIV_TemporaryOutput out;
  if (!out.open(fname)) {
    std::fprintf(stderr, "** failure to open '%s' for writing\n", fname);
    return -1;
  }
  FILE *fp = out.fp();
  // With no value array the count becomes 0, which keeps the loops below from indexing a null
  // pointer.
  const int nv = (r->vals != nullptr) ? r->max_vals : 0;
  // tvk_fill_sopt_default sets no_head to 1, so this heading appears only when a caller clears it.
  // The lines start with '#' to set them apart from data, and the tests follow the same column
  // order as the row loop; a column moved in one place has to move in the other.
  if (!sopt->no_head) {
    const char *mname = (sopt->map >= 0 && sopt->map < TVK_MAP_FINAL) ? gtvk_map_names[sopt->map] : "none";
    std::fprintf(fp, "# --------------------------------------------------\n");
    std::fprintf(fp, "# surface '%s', '%s' :\n", label != nullptr ? label : "", mname);
    std::fprintf(fp, "#\n");
    std::fprintf(fp, "#");
    if (r->nodes) std::fprintf(fp, "    node ");
    if (r->volind) std::fprintf(fp, "    1dindex ");
    if (r->i) std::fprintf(fp, "   i ");
    if (r->j) std::fprintf(fp, "   j ");
    if (r->k) std::fprintf(fp, "   k ");
    if (r->nvals) std::fprintf(fp, "    vals");
    for (int c = 0; c < nv; c++) std::fprintf(fp, "       v%-2d  ", c);
    std::fprintf(fp, "\n#");
    if (r->nodes) std::fprintf(fp, "   ------");
    if (r->volind) std::fprintf(fp, "    ------- ");
    if (r->i) std::fprintf(fp, "  ---");
    if (r->j) std::fprintf(fp, "  ---");
    if (r->k) std::fprintf(fp, "  ---");
    if (r->nvals) std::fprintf(fp, "    ----");
    std::fprintf(fp, "   ");
    for (int c = 0; c < nv; c++) std::fprintf(fp, " --------   ");
    std::fprintf(fp, "\n");
  }
  // Runs over the rows in use; the arrays may be longer, up to nalloc.
  for (int row = 0; row < r->nused; row++) {
    std::fputc(' ', fp);
    if (r->nodes) std::fprintf(fp, " %8d", r->nodes[row]);
    if (r->volind) std::fprintf(fp, "   %8d ", r->volind[row]);
    if (r->i) std::fprintf(fp, "  %3d", r->i[row]);
    if (r->j) std::fprintf(fp, "  %3d", r->j[row]);
    if (r->k) std::fprintf(fp, "  %3d", r->k[row]);
    if (r->nvals) std::fprintf(fp, "     %3d", r->nvals[row]);
    for (int c = 0; c < nv; c++)
      if (r->vals[c] != nullptr) std::fprintf(fp, "  %10s", format_float_compact_static(r->vals[c][row]));
    std::fputc('\n', fp);
  }
  // The over-write permission is passed again because the name may have become taken since the
  // check at the top.
  if (!out.commit(THD_overwrite_allowed() != 0)) {
    std::fprintf(stderr, "** failure to open '%s' for writing\n", fname);
    return -1;
  }
  return 0;
}

namespace {

// Sets (or adds) the "COLMS_STATSYM" attribute element of the dataset.
void set_statsym(PLIV_DSET *dset, const char *text, int debug) {
  // An existing element is reused only if its first column holds strings and has at least one
  // entry. In any other shape it is left alone and a new element is added to the group.
  NI_element *nel = PLIV_FindDsetAttributeElement(dset, "COLMS_STATSYM");
  if (nel != nullptr && nel->vec_num > 0 && nel->vec_len > 0 && nel->vec_type != nullptr &&
      nel->vec_type[0] == NI_STRING && nel->vec != nullptr) {
    char **col = static_cast<char **>(nel->vec[0]);
    // The entry belongs to the element, so the old text is released and the new one copied with
    // the library's own NI_ routines. The copy is needed because the caller frees its text right
    // after this call.
    NI_free(col[0]);
    col[0] = NI_strdup(text);
    if (debug > 2) std::fprintf(stderr, "++ replaced COLMS_STATSYM with '%s'\n", text);
    return;
  }
  nel = NI_new_data_element("ORNU_atr", 1);
  if (nel == nullptr) return;
  NI_set_attribute(nel, "atr_name", "COLMS_STATSYM");
  const char *col[1] = {text};
  NI_add_column(nel, NI_STRING, col);
  NI_add_to_group(dset->ngr, nel);
  if (debug > 2) std::fprintf(stderr, "++ added COLMS_STATSYM as '%s'\n", text);
}

}  // namespace

// Returns 0 on success and 1 on failure, and a missing output name counts as failure here. With
// free_vals set, columns are released as they are added, so a failure halfway leaves r with the
// earlier ones already gone. The vals array itself stays allocated, now holding null entries.
int tvk_write_outfile_NSD(tvk_results *r, const tvk_opts_t *sopt, const tvk_param_t *p, int free_vals) {
  if (r == nullptr || sopt == nullptr || p == nullptr || sopt->outfile_zarl == nullptr) return 1;
  const char *fname = sopt->outfile_zarl;
  if (!tvk_output_may_be_written(fname)) return 1;
  PLIV_DSET *dset = PLIV_CreateDsetPointer(fname, PLIV_NODE_BUCKET, nullptr, nullptr, r->nused);
  if (dset == nullptr) return 1;
  if (r->nodes != nullptr) {
    if (sopt->debug > 1) std::fprintf(stderr, "+d adding node indices to NSD\n");
    if (!PLIV_AddDsetNelCol(dset, "Node Indices", Node_Index, r->nodes, nullptr, 1)) {
      std::fprintf(stderr, "** WO_NSD add nodes failure\n");
      PLIV_FreeDset(dset);
      return 1;
    }
    if (free_vals) {
      std::free(r->nodes);
      r->nodes = nullptr;
    }
  }
  const int nv = (r->vals != nullptr) ? r->max_vals : 0;
  for (int c = 0; c < nv; c++) {
    // A null entry is a column that was skipped or already released.
    if (r->vals[c] == nullptr) continue;
    // Labels may be absent or fewer than the value columns; a column without one gets an empty
    // label.
    const char *lab = (r->labels != nullptr && c < r->nlab && r->labels[c] != nullptr) ? r->labels[c] : "";
    if (!PLIV_AddDsetNelCol(dset, lab, Generic_Float, r->vals[c], nullptr, 1)) {
      std::fprintf(stderr, "** WO_NSD add col failure\n");
      PLIV_FreeDset(dset);
      return 1;
    }
    if (free_vals) {
      std::free(r->vals[c]);
      // Nulling the entry prevents a second free and lets later readers that test each column,
      // such as the 1-D writer, pass over it.
      r->vals[c] = nullptr;
    }
  }
  if (sopt->cmd.argc > 0 && sopt->cmd.argv != nullptr)
    (void)PLIV_AddNgrHist(dset->ngr, sopt->cmd.fake ? "Tarvish_plugin" : "Quennet", sopt->cmd.argc, sopt->cmd.argv);
  set_ni_globs_from_env();
  set_ni_dset_debug(sopt->debug);

  // Picks the sub-brick whose statistic is described. A gp_index of 3 gives 3. With gp_index -1 a
  // map over steps gives 0, since its columns are steps and not sub-bricks, and any other map
  // gives -1.
  const int b = (sopt->gp_index >= 0) ? sopt->gp_index : (p->over_steps ? 0 : -1);
  char *statsym = (p->gpar != nullptr) ? thd_make_statsym_string(p->gpar, b) : nullptr;
  if (statsym != nullptr) {
    set_statsym(dset, statsym, sopt->debug);
    std::free(statsym);
  } else if (sopt->debug > 1) {
    std::fprintf(stderr, "** failed to make statsym_string...\n");
  }
  int n_sparse = 0;
  NI_element *sparse = nullptr;
  for (int c = 0; c < dset->ngr->part_num; c++) {
    const char *nm = NI_element_name(dset->ngr->part[c]);
    // The element type is checked as well as the name because a group's parts are untyped
    // pointers, and the cast below is valid only for a data element.
    if (nm != nullptr && std::strcmp(nm, "SPARSE_DATA") == 0 && NI_element_type(dset->ngr->part[c]) == NI_ELEMENT_TYPE) {
      n_sparse++;
      sparse = static_cast<NI_element *>(dset->ngr->part[c]);
    }
  }
  // The attributes are set only when exactly one such element exists and there is a grid parent to
  // take them from. Otherwise a message is printed and the file is still written.
  if (n_sparse == 1 && p->gpar != nullptr)
    (void)set_sparse_data_attribs(sparse, p->gpar, 0);
  else
    std::fprintf(stderr, "** WO_NSD: missing SPARSE_DATA?\n");

  // the file's form follows its name; an existing file was refused above
  // unless over-writing is allowed
  char *written = PLIV_WriteDset_s(fname, dset, PLIV_NO_DSET_FORMAT, 1, 1);
  if (written != nullptr && sopt->debug) std::fprintf(stderr, "+d wrote NI_SURF_DSET %s\n", written);
  const int rc = (written != nullptr) ? 0 : 1;
  // The returned name is heap memory owned by this method, so it is freed after its last use in
  // the debug message; a null, the sign of a failed write, is harmless to free.
  std::free(written);
  PLIV_FreeDset(dset);
  return rc;  // a failed write is reported as a failure, not as success
}

// Having no output name counts as success here, because there is nothing to do. With free_vals
// set, the value columns and their array are released after a successful write; the node column
// stays with r.
int tvk_write_outfile_zarl(const tvk_opts_t *sopt, tvk_results *r, int free_vals) {
  if (sopt == nullptr || r == nullptr) return 1;
  if (sopt->outfile_zarl == nullptr) return 0;
  // Without a node column the file would be written with one of zeros, so
  // that every row claimed node 0: the results are refused instead.
  if (r->nodes == nullptr || (r->nused > 0 && r->vals == nullptr)) {
    std::fprintf(stderr, "** file NI_new_data_element, n = '%s', len = %d\n", "Quennet_dataset", r->nused);
    return 1;
  }
  if (!tvk_output_may_be_written(sopt->outfile_zarl)) return 1;
  NI_element *nel = NI_new_data_element("Quennet_dataset", r->nused);
  if (nel == nullptr) {
    std::fprintf(stderr, "** file NI_new_data_element, n = '%s', len = %d\n", "Quennet_dataset", r->nused);
    return 1;
  }
  // The element is formed in memory, then written beside the name and
  // moved into place once whole: a failed write leaves the name as it was.
  const std::string sname = std::string("file:") + sopt->outfile_zarl;
  // A "str:" stream collects its output in memory, so the complete bytes exist before any file is
  // opened.
  NI_stream ns = NI_stream_open("str:", "w");
  if (ns == nullptr) {
    std::fprintf(stderr, "** ni_name failed\n");
    NI_free_element(nel);
    return 1;
  }
  NI_add_column(nel, NI_INT, r->nodes);
  // Null columns are skipped, so a later column moves up in the element and its position there
  // need not equal c.
  for (int c = 0; c < r->max_vals; c++)
    if (r->vals[c] != nullptr) NI_add_column(nel, NI_FLOAT, r->vals[c]);
  const bool formed = NI_write_element(ns, nel, NI_BINARY_MODE) >= 0;
  // The element can go now, formed or not, because what was written already sits in the stream's
  // buffer.
  NI_free_element(nel);
  const char *bytes = formed ? NI_stream_getbuf(ns) : nullptr;
  const int size = formed ? NI_stream_getbufsize(ns) - 1 : 0;  // the buffer's size counts its closing NUL
  PLIV_TemporaryOutput out;
  // The chain stops at the first failure, so commit is reached only when all bytes were accepted.
  // With a buffer size of 101, size is 100 and fwrite must report 100.
  const bool ok = bytes != nullptr && size > 0 && out.open(sopt->outfile_zarl) &&
                  std::fwrite(bytes, 1, static_cast<size_t>(size), out.fp()) == static_cast<size_t>(size) &&
                  out.commit(THD_overwrite_allowed() != 0);
  // Must follow the write above, since bytes points into the stream's own buffer.
  NI_stream_close(ns);
  if (!ok) {
    std::fprintf(stderr, "** NI_write_element failed for: '%s'\n", sname.c_str());
    return 1;
  }
  // Reached only after success, so a failed write leaves the caller's values in place for another
  // attempt.
  if (free_vals) {
    for (int c = 0; c < r->max_vals; c++) std::free(r->vals[c]);
    std::free(r->vals);
    r->vals = nullptr;
  }
  return 0;
}
