/*
 * Converts a markup group into a dataset in two stages: THD_ni_surf_dset_to_ornu builds the
 * header, and THD_add_sparse_data fills the sub-bricks. The header stage passes one datablock
 * through helpers that build on earlier results: attributes first, then the node list, then grid
 * and sub-brick count from SPARSE_DATA, then labels and statistics, which need that count. The
 * data stage checks the columns against this header, converts them into new arrays and only then
 * replaces the sub-brick data. A bad node list or bad data columns end the header stage with the
 * new dataset freed, while a bad label table is only reported.
 */
#include "dataset/formats/surface_group_reading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/auxiliary_data.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/markup_type_helpers.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/load.h"
#include "image/mri_image.h"
#include "markup/ni_base.h"
#include "markup/ni_dtable.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/runtime.h"

static_assert(ANAT_BUCK_TYPE == 11 && ANAT_EPI_TYPE == 2, "surface datasets use the anatomical bucket and EPI types");

namespace {

// The search stays among the group's direct parts, so the SPARSE_DATA inside a label-table
// sub-group is not mistaken for the dataset's own. Groups of the same name are passed over. Only
// the array of matches is freed; the element returned still belongs to ngr.
NI_element *first_element(const NI_group *ngr, const char *name) {
  void **parts = nullptr;
  const int n = NI_search_group_shallow(ngr, name, &parts);
  NI_element *found = nullptr;
  for (int i = 0; i < n && found == nullptr; ++i)
    if (NI_element_type(parts[i]) == NI_ELEMENT_TYPE) found = static_cast<NI_element *>(parts[i]);
  NI_free(parts);
  return found;
}

// Counterpart of first_element that accepts only groups, so a plain data element with the wanted
// name is skipped.
NI_group *first_group(const NI_group *ngr, const char *name) {
  void **parts = nullptr;
  const int n = NI_search_group_shallow(ngr, name, &parts);
  NI_group *found = nullptr;
  for (int i = 0; i < n && found == nullptr; ++i)
    if (NI_element_type(parts[i]) == NI_GROUP_TYPE) found = static_cast<NI_group *>(parts[i]);
  NI_free(parts);
  return found;
}

// Header attributes from the group's own "ORNU_atr" elements only: those of
// a label-table sub-group describe the table, not the dataset.
void attributes_from_group(NI_group *ngr, THD_DATABLOCK *blk) {
  // This temporary group borrows the element pointers of ngr. Its part count must be zero again
  // before it is freed, or the elements that the next steps read would be freed with it.
  NI_group *view = NI_new_group_element();
  for (int p = 0; p < ngr->part_num; ++p)
    if (NI_element_type(ngr->part[p]) == NI_ELEMENT_TYPE) NI_add_to_group(view, ngr->part[p]);
  NI_copy_all_attributes(ngr, view);
  THD_dblkatr_from_zarl(view, blk);
  view->part_num = 0;  // the parts belong to ngr
  NI_free_element(view);
}

// Reads the node list; false after a message when the list is unusable.
bool process_index_list(NI_group *ngr, THD_DATABLOCK *blk, int dbg) {
  ENTRY("process_NSD_index_list");
  NI_element *nel = first_element(ngr, "INDEX_LIST");
  // A missing list is not an error: the datablock gets no node list from here, and the row count
  // check in process_sparse_data applies only when nnodes is above 0.
  if (nel == nullptr) {
    if (dbg) std::fprintf(stderr, "-d no INDEX_LIST element\n");
    RETURN(true);
  }
  if (nel->vec_len < 1 || nel->vec_num == 0) {
    if (dbg) std::fprintf(stderr, "-- empty INDEX_LIST element\n");
    RETURN(true);
  }
  // A list of several columns or another type is refused, not read as no list: row r would land on node r.
  if (nel->vec_num != 1) {
    std::fprintf(stderr, "** ERROR: INDEX_LIST has %d columns, not one column of node indices\n", nel->vec_num);
    RETURN(false);
  }
  if (nel->vec_type[0] != NI_INT) {
    std::fprintf(stderr, "** INDEX_LIST has bad type %d\n", nel->vec_type[0]);
    RETURN(false);
  }
  // The element can declare more rows than were read. With vec_len 100 and vec_filled 60, the copy
  // below would take 40 entries that the input never supplied, so a short list is refused.
  if (nel->vec[0] == nullptr || nel->vec_filled < nel->vec_len) {
    std::fprintf(stderr, "** ERROR: INDEX_LIST holds %d of its %d node indices\n",
                 nel->vec[0] == nullptr ? 0 : nel->vec_filled, nel->vec_len);
    RETURN(false);
  }
  const int *given = static_cast<const int *>(nel->vec[0]);
  // Only negative indices are refused. Duplicate and unsorted nodes pass and keep their order,
  // because row r of the data belongs to entry r of the list.
  for (int r = 0; r < nel->vec_len; ++r)
    if (given[r] < 0) {
      std::fprintf(stderr, "** ERROR: INDEX_LIST gives row %d the negative node index %d\n", r, given[r]);
      RETURN(false);
    }
  // The datablock needs its own copy, as the group stays with the caller. The copy comes from
  // malloc to match the std::free used on node_list below.
  int *list = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(nel->vec_len)));
  if (list == nullptr) {
    std::fprintf(stderr, "** ERROR: cannot allocate a node list of %d entries\n", nel->vec_len);
    RETURN(false);
  }
  std::memcpy(list, nel->vec[0], sizeof(int) * static_cast<size_t>(nel->vec_len));
  // The old list is released only once its replacement exists, so a failed allocation leaves the
  // datablock unchanged. node_list and nnodes must change together, as readers take nnodes as the
  // length of the list.
  std::free(blk->node_list);
  blk->node_list = list;
  blk->nnodes = nel->vec_len;
  if (dbg) std::fprintf(stderr, "+d have node list of len, %d\n", blk->nnodes);
  RETURN(true);
}

// byte and short too: int-or-float only would refuse the unconverted and GIFTI INT16/UINT8 columns written here
bool numeric_column(int t) { return t == NI_BYTE || t == NI_SHORT || t == NI_INT || t == NI_FLOAT; }

// An empty ni_type would have the markup reader take the data as one byte
// column (0.74 read as 0): the element declares no column type and is
// refused, with a message.
bool column_types_declared(const NI_element *nel) {
  const char *tl = NI_get_attribute(nel, "ni_type");
  // An absent attribute passes; only one that is present but empty is refused.
  if (tl == nullptr || tl[0] != '\0') return true;
  std::fprintf(stderr, "** ERROR: SPARSE_DATA has an empty ni_type: no column type is declared\n");
  return false;
}

// Grid, datum, sub-brick count and time axis from SPARSE_DATA; false after
// a message when the data cannot be read as described.
bool process_sparse_data(NI_group *ngr, THD_3DIM_DATASET *dset, int dbg) {
  ENTRY("process_NSD_sparse_data");
  NI_element *nel = first_element(ngr, "SPARSE_DATA");
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_len < 1) {
    // Said in every run, not only when debugging: the read fails here.
    std::fprintf(stderr, "** missing SPARSE_DATA element\n");
    RETURN(false);
  }
  if (dbg > 1) std::fprintf(stderr, "-d found SPARSE_DATA in NI_SURF_DSET\n");
  if (!column_types_declared(nel)) RETURN(false);
  // A result of -1 means that the element names no byte order, and the host's order is recorded
  // instead.
  int order = NI_get_byte_order(nel);
  if (order == -1) order = mri_short_order();
  dset->dblk->diskptr->byte_order = order;
  if (dbg > 1)
    std::fprintf(stderr, "+d using byte order %s\n",
                 order == LSB_FIRST   ? "LSB_FIRST"
                 : order == MSB_FIRST ? "MSB_FIRST"
                                      : "Illegal Value");

  static const char *const kinds[] = {"Node_Bucket_data", "Node_ROI_data", "Node_Label_data", "Voxel_Bucket_data",
                                      "Graph_Bucket_data"};
  const char *dt = NI_get_attribute(nel, "data_type");
  // The type must match one of the names exactly, and a missing data_type counts as unknown. The
  // accepted kinds are all read in the same way below; graph and voxel data only cause a message.
  bool known = false;
  for (const char *k : kinds) known = known || (dt != nullptr && std::strcmp(dt, k) == 0);
  if (!known) {
    if (dbg)
      std::fprintf(stderr,
                   "** SPARSE_DATA without data_type Node_Bucket_data or Node_ROI_data or Node_Label_data or "
                   "Node_Bucket_data\n");
    RETURN(false);
  }
  if (std::strcmp(dt, "Graph_Bucket_data") == 0 && dbg)
    std::fprintf(stderr, "+d Reading graph data but output will not retain type\n");
  // The grid made below is rows x 1 x 1 whatever the source was: a volume of 64 x 64 x 30 values
  // becomes one line of 122880 nodes.
  if (std::strcmp(dt, "Voxel_Bucket_data") == 0)
    std::fprintf(stderr, "** Voxel_Bucket dataset will be collapsed to 1D...\n");

  const int rows = nel->vec_len, cols = nel->vec_num;
  if (nel->vec_filled < rows) {
    std::fprintf(stderr, "** ERROR: SPARSE_DATA holds %d of its %d rows\n", nel->vec_filled, rows);
    RETURN(false);
  }
  // This works only because process_index_list has already run and set nnodes. A dataset without a
  // node list skips the comparison.
  if (dset->dblk->nnodes > 0 && dset->dblk->nnodes != rows) {
    std::fprintf(stderr, "** node list len (%d) != data len (%d)\n", dset->dblk->nnodes, rows);
    RETURN(false);
  }
  // The dataset is complex only when all its columns are. A mix such as {complex, float} makes
  // all_complex false and is then refused, since numeric_column does not accept complex; byte,
  // short, int and float may be mixed and become float.
  bool all_complex = true;
  for (int c = 0; c < cols; ++c) all_complex = all_complex && nel->vec_type[c] == NI_COMPLEX;
  int datum = MRI_complex;
  if (!all_complex) {
    datum = MRI_float;
    for (int c = 0; c < cols; ++c)
      if (!numeric_column(nel->vec_type[c])) {
        std::fprintf(stderr, "** NI_SURF_DSET has has invalid type %d\n", nel->vec_type[c]);
        RETURN(false);
      }
  }
  if (dbg > 1)
    std::fprintf(stderr, "+d setting datum, nxyz, nvals to %s, %d, %d\n", datum == MRI_float ? "float" : "complex",
                 rows, cols);
  const THD_ivec3 nxyz{{rows, 1, 1}};
  // Datum, grid and sub-brick count are set in one call. For 1000 rows and 5 columns the result is
  // nx = 1000, ny = nz = 1 and five sub-bricks, the shape that THD_add_sparse_data later checks
  // the columns against.
  if (EDIT_dset_items(dset, EKV_datum_all, datum, EKV_nxyz, nxyz, EKV_nvals, cols, EKV_none) != 0) {
    std::fprintf(stderr, "** ERROR: cannot make a dataset of %d rows and %d columns\n", rows, cols);
    RETURN(false);
  }
  const char *ts = NI_get_attribute(nel, "ni_timestep");
  // A single column gets no time axis even if a time step is given. Text that is not a number
  // makes strtod return 0, and zero or negative steps are replaced by 1 second. With ni_timestep
  // "2.5" and 200 columns the axis has 200 points 2.5 s apart.
  if (ts != nullptr && cols > 1) {
    const double tr = std::strtod(ts, nullptr);
    if (dbg > 1) std::fprintf(stderr, "-d found TR = %f\n", tr);
    if (EDIT_dset_items(dset, EKV_func_type, ANAT_EPI_TYPE, EKV_ntt, cols, EKV_ttdel, tr > 0.0 ? tr : 1.0, EKV_tunits,
                        UNITS_SEC_TYPE, EKV_none) != 0) {
      std::fprintf(stderr, "** ERROR: cannot give the dataset a time axis of %d points\n", cols);
      RETURN(false);
    }
  }
  RETURN(true);
}

void process_group_attrs(NI_group *ngr, THD_3DIM_DATASET *dset, int dbg) {
  ENTRY("process_NSD_group_attrs");
  static const char *const names[] = {"label", "domain_parent_idcode", "geometry_parent_idcode", "sorted_node_def"};
  for (const char *nm : names) {
    const char *v = NI_get_attribute(ngr, nm);
    // An empty value is passed over without a message, so it does not replace an attribute already
    // in the datablock.
    if (v != nullptr && v[0] != '\0') {
      THD_set_string_atr(dset->dblk, nm, v);
      if (dbg > 1) std::fprintf(stderr, "-d found group attr %s = %s\n", nm, v);
    } else if (v == nullptr && dbg > 2) {
      std::fprintf(stderr, "-d did not find group attr %s\n", nm);
    }
  }
  // self_idcode takes precedence over ni_idcode. With neither, the dataset keeps the identifier it
  // already has.
  const char *id = NI_get_attribute(ngr, "self_idcode");
  if (id == nullptr) id = NI_get_attribute(ngr, "ni_idcode");
  if (id != nullptr) NI_strncpy(dset->idcode.str, id, MAX_IDCODE);
  EXRETURN;
}

// The order of the names sets the preference: callers pass the COLMS_ name first and fall back on
// the BRICK_ name.
THD_ATR *first_string_atr(THD_DATABLOCK *blk, const char *a, const char *b) {
  THD_ATR *atr = THD_find_char_atr(blk, a);
  return atr != nullptr ? atr : THD_find_char_atr(blk, b);
}

// n must be the count given to nsd_string_atr_to_slist, which allocates exactly that many strings.
// A null list is allowed.
void free_slist(char **sl, int n) {
  if (sl == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(sl[i]);
  std::free(sl);
}

bool process_attrs(THD_3DIM_DATASET *dset) {
  ENTRY("process_NSD_attrs");
  // Surface nodes have no regular grid, so the line of nodes gets unit steps from 0 and a node's
  // grid coordinate is just its row number.
  const THD_fvec3 del{{1, 1, 1}}, org{{0, 0, 0}};
  const THD_ivec3 orient{{0, 3, 4}};
  if (EDIT_dset_items(dset, EKV_xyzdel, del, EKV_xyzorg, org, EKV_xyzorient, orient, EKV_malloc_type,
                      DATABLOCK_MEM_MALLOC, EKV_type, HEAD_ANAT_TYPE, EKV_none) != 0)
    RETURN(false);
  // process_sparse_data may already have made this a time series. The bucket type is set only when
  // there is no axis of more than one point, as it would otherwise overwrite the EPI type chosen
  // there.
  if (!HAS_TIMEAXIS(dset) || dset->taxis->ntt <= 1)
    if (EDIT_dset_items(dset, EKV_func_type, ANAT_BUCK_TYPE, EKV_none) != 0) RETURN(false);
  dset->dblk->diskptr->storage_mode = STORAGE_BY_NI_SURF_DSET;

  THD_DATABLOCK *blk = dset->dblk;
  // nvals is final only after process_sparse_data, and it fixes how many labels and statistic
  // strings are cut from the attributes below.
  const int nv = blk->nvals;
  if (THD_ATR *atr = first_string_atr(blk, "COLMS_LABS", "BRICK_LABS")) {
    char **sl = nullptr;
    nsd_string_atr_to_slist(&sl, nv, atr);
    if (sl != nullptr) {
      THD_init_brick_labels(blk);
      for (int k = 0; k < nv; ++k) THD_store_brick_label(blk, k, sl[k]);
      free_slist(sl, nv);
    }
  }
  if (THD_ATR *atr = first_string_atr(blk, "COLMS_STATSYM", "BRICK_STATSYM")) {
    char **sl = nullptr;
    nsd_string_atr_to_slist(&sl, nv, atr);
    // The list stays null if the parser refuses its arguments, and the statistics are then left
    // out without failing the dataset.
    if (sl != nullptr) {
      for (int k = 0; k < nv; ++k) {
        int code = 0;
        float par[3] = {0, 0, 0};
        NI_stat_decode(sl[k], &code, par, par + 1, par + 2);
        // Only codes 2 to 10 are stored. Since code starts at 0, a field that sets no code leaves
        // its sub-brick without a statistic record. The parameter count comes from the code, so
        // unused places in par are not recorded.
        if (code >= 2 && code <= 10) THD_store_brick_stataux(blk, k, code, NI_stat_param_count(code), par);
      }
      free_slist(sl, nv);
    }
  }
  RETURN(true);
}

// The table is optional: when one of the checks fails, the function returns without storing
// anything and the dataset is still delivered.
void process_labeltable(NI_group *ngr, THD_DATABLOCK *blk, int dbg) {
  ENTRY("process_NSD_labeltable");
  NI_group *lt = first_group(ngr, "ORNU_labeltable");
  if (lt == nullptr) {
    if (dbg > 0) std::fprintf(stderr, "-- NSDG: no ORNU_labeltable\n");
    EXRETURN;
  }
  NI_element *nel = first_element(lt, "SPARSE_DATA");
  if (nel == nullptr) {
    if (dbg > 0) std::fprintf(stderr, "-- NSDG: ORNU_labeltable: missing SPARSE_DATA\n");
    EXRETURN;
  }
  const int nc = nel->vec_num, rows = nel->vec_len;
  // Two layouts are known: key and name, or four colour columns followed by key and name.
  if (nc != 2 && nc != 6) {
    std::fprintf(stderr, "** ZARL ALT SData, bad ncols = %d\n", nc);
    EXRETURN;
  }
  if (rows < 1) {
    std::fprintf(stderr, "** ZARL ALT SData, bad length = %d\n", rows);
    EXRETURN;
  }
  if (NI_element *lab = NI_find_element_by_aname(lt, "ORNU_atr", "atr_name", "COLMS_LABS")) {
    const char *want = nc == 2 ? "key;name" : "R;G;B;A;key;name";
    const char *have = "";
    if (lab->vec_num >= 1 && lab->vec_len >= 1 && lab->vec_type[0] == NI_STRING && lab->vec[0] != nullptr) {
      const char *s = static_cast<char **>(lab->vec[0])[0];
      if (s != nullptr) have = s;
    }
    // The column titles are only compared for the message. The number of columns and their types
    // decide how the table is read, so a wrong title does not stop it.
    if (std::strcmp(have, want) != 0) std::fprintf(stderr, "** have ALT CLABS '%s', should be '%s'\n", have, want);
    if (dbg > 0) std::fprintf(stderr, "-- SData len %d, COLMS_LABS[%d]='%s'\n", rows, nc, have);
  }
  if (nc == 6)
    for (int c = 0; c < 4; ++c)
      if (nel->vec_type[c] != NI_FLOAT) {
        std::fprintf(stderr, "** bad types for ZARL ALT RGBA\n");
        EXRETURN;
      }
  // kc is the key column and kc + 1 the name column: 4 and 5 when colours come first, 0 and 1
  // otherwise.
  const int kc = nc == 6 ? 4 : 0;
  if (nel->vec_type[kc] != NI_INT || nel->vec_type[kc + 1] != NI_STRING || nel->vec[kc] == nullptr ||
      nel->vec[kc + 1] == nullptr) {
    std::fprintf(stderr, "** bad types for ZARL ALT key;name\n");
    EXRETURN;
  }
  if (nc == 6 && dbg) INFO_message("Colors will be ignored");
  // The table size grows with the square root of the row count and is kept odd and at least 7. For
  // 100 rows, sqrt(201) rounds to 14 and the low bit makes it 15; for 10 rows, sqrt(21) rounds to
  // 5 and the minimum of 7 applies.
  int size = static_cast<int>(std::rint(std::sqrt(2.0 * rows + 1.0)));
  size = size < 7 ? 7 : (size | 1);
  Dtable *dt = Dtable_new(size);
  const int *keys = static_cast<const int *>(nel->vec[kc]);
  char **names = static_cast<char **>(nel->vec[kc + 1]);
  // Integer keys are stored as decimal text, since the table maps strings to strings. A missing
  // name becomes an empty string rather than a null pointer.
  for (int r = 0; r < rows; ++r) {
    char key[32];
    std::snprintf(key, sizeof key, "%d", keys[r]);
    Dtable_add_pair(key, names[r] != nullptr ? names[r] : "", dt);
  }
  char *txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
  // The whole table is kept as one string attribute, under the name that THD_dset_to_ni_surf_dset
  // copies into a group when writing.
  if (txt != nullptr) THD_set_string_atr(blk, "VALUE_LABEL_DTABLE", txt);
  std::free(txt);
  Dtable_destroy(dt);
  EXRETURN;
}

}  // namespace

THD_3DIM_DATASET *THD_ni_surf_dset_to_ornu(void *nini) {
  ENTRY("THD_ni_surf_dset_to_ornu");
  if (NI_element_type(nini) != NI_GROUP_TYPE) RETURN(nullptr);
  NI_group *ngr = static_cast<NI_group *>(nini);
  const int dbg = get_ni_dset_debug();
  THD_3DIM_DATASET *dset = EDIT_empty_copy(nullptr);
  // The order is fixed: process_attrs looks up labels and statistics among the attributes stored
  // here, and process_sparse_data compares its rows with the node list read just before it.
  attributes_from_group(ngr, dset->dblk);
  if (!process_index_list(ngr, dset->dblk, dbg) || !process_sparse_data(ngr, dset, dbg)) {
    THD_free_dataset(dset);
    RETURN(nullptr);
  }
  process_group_attrs(ngr, dset, dbg);
  if (!process_attrs(dset)) {
    std::fprintf(stderr, "** ERROR: cannot set the grid of a surface dataset\n");
    THD_free_dataset(dset);
    RETURN(nullptr);
  }
  process_labeltable(ngr, dset->dblk, dbg);
  RETURN(dset);
}

int THD_add_sparse_data(THD_3DIM_DATASET *dset, NI_group *ngr) {
  ENTRY("THD_add_sparse_data");
  const int dbg = get_ni_dset_debug();
  if (!ISVALID_DSET(dset) || NI_element_type(ngr) != NI_GROUP_TYPE) {
    if (dbg > 1) std::fprintf(stderr, "** bad params to add_sparse_data\n");
    RETURN(0);
  }
  NI_element *nel = first_element(ngr, "SPARSE_DATA");
  if (nel == nullptr) {
    if (dbg > 1) std::fprintf(stderr, "-- no SPARSE_DATA to add\n");
    RETURN(0);
  }
  if (!column_types_declared(nel)) RETURN(0);
  THD_DATABLOCK *blk = dset->dblk;
  const int nvals = blk->nvals;
  // A mastered dataset takes selected columns of the file. All three mastering fields must be
  // present before master_index is trusted as the selection.
  const bool mastered = blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr;
  // Differing counts are an error only without mastering. A mastered dataset with 2 sub-bricks may
  // well read from a file with 10 columns; its indices are range checked below.
  if (nel->vec_num != nvals) {
    if (dbg) {
      std::fprintf(stderr, "** TASD: vec_num = %d, but nvals = %d\n", nel->vec_num, nvals);
      if (mastered) std::fprintf(stderr, "   (dataset is mastered)\n");
    }
    if (!mastered) {
      std::fprintf(stderr, "** ERROR: SPARSE_DATA has %d columns, the dataset %d sub-bricks\n", nel->vec_num, nvals);
      RETURN(0);
    }
  }
  const int rows = nel->vec_len;
  if (rows != DSET_NX(dset)) {
    if (dbg) std::fprintf(stderr, "** TASD: vec_len = %d, but NX = %d\n", rows, DSET_NX(dset));
    std::fprintf(stderr, "** ERROR: SPARSE_DATA has %d rows, the dataset %d nodes\n", rows, DSET_NX(dset));
    RETURN(0);
  }
  if (blk->nnodes > 0 && blk->nnodes != rows) {
    std::fprintf(stderr, "** node list len (%d) != data len (%d)\n", blk->nnodes, rows);
    RETURN(0);
  }
  // source[j] is the file column that feeds sub-brick j. With master_index {3, 0}, sub-brick 0
  // reads column 3 and sub-brick 1 reads column 0; without mastering, column j feeds sub-brick j.
  std::vector<int> source(static_cast<size_t>(nvals));
  for (int j = 0; j < nvals; ++j) {
    const int c = mastered ? blk->master_index[j] : j;
    source[static_cast<size_t>(j)] = c;
    if (c < 0 || c >= nel->vec_num) {
      std::fprintf(stderr, "** ERROR: sub-brick %d asks for column %d of %d\n", j, c, nel->vec_num);
      RETURN(0);
    }
    const int t = nel->vec_type[c];
    if (!numeric_column(t) && t != NI_COMPLEX) {
      if (dbg) std::fprintf(stderr, "** TASD: vec[%d] not float or complex\n", c);
      std::fprintf(stderr, "** ERROR: SPARSE_DATA column %d has unusable type %d\n", c, t);
      RETURN(0);
    }
    if (nel->vec[c] == nullptr || nel->vec_filled < rows) {
      if (dbg) std::fprintf(stderr, "** TASD: vec[%d] not filled!\n", c);
      std::fprintf(stderr, "** ERROR: SPARSE_DATA column %d holds no values\n", c);
      RETURN(0);
    }
    const int kind = DBLK_BRICK_TYPE(blk, j);
    if (kind != MRI_float && kind != MRI_complex) {
      std::fprintf(stderr, "** TASD: brick not float or complex\n");
      RETURN(0);
    }
    // Complex columns fit only complex sub-bricks, and real columns only float ones. This also
    // guarantees that the array sizes chosen from the column type below match the sub-brick.
    if ((kind == MRI_complex) != (t == NI_COMPLEX)) {
      std::fprintf(stderr, "** ERROR: SPARSE_DATA column %d (type %d) does not fit sub-brick %d (%s)\n", c, t, j,
                   mri_kind_name(kind));
      RETURN(0);
    }
  }
  // The markup reader already delivers the columns in the host's order, so
  // the difference is reported under debugging and no second swap is made.
  if (dbg > 1 && blk->diskptr != nullptr && blk->diskptr->byte_order != mri_short_order())
    std::fprintf(stderr, "+d will byte_swap data\n");
  // Every column converts before any sub-brick is touched, so a failure
  // leaves no partly loaded dataset.
  std::vector<void *> arrays(static_cast<size_t>(nvals), nullptr);
  // Entries not yet allocated are null, which std::free accepts, so this can be called after any
  // number of columns.
  auto release = [&]() {
    for (void *p : arrays) std::free(p);
  };
  for (int j = 0; j < nvals; ++j) {
    const int c = source[static_cast<size_t>(j)];
    const int t = nel->vec_type[c];
    // A complex value takes two floats; the other accepted types are widened or copied to one
    // float per row.
    const size_t each = t == NI_COMPLEX ? 2 * sizeof(float) : sizeof(float);
    void *arr = std::malloc(each * static_cast<size_t>(rows));
    if (arr == nullptr) {
      std::fprintf(stderr, "**ASD alloc fail: %d values\n", rows);
      release();
      RETURN(0);
    }
    arrays[static_cast<size_t>(j)] = arr;
    float *out = static_cast<float *>(arr);
    const void *in = nel->vec[c];
    switch (t) {
      case NI_COMPLEX:
      case NI_FLOAT: std::memcpy(out, in, each * static_cast<size_t>(rows)); break;
      case NI_INT:
        for (int r = 0; r < rows; ++r) out[r] = static_cast<float>(static_cast<const int *>(in)[r]);
        break;
      case NI_SHORT:
        for (int r = 0; r < rows; ++r) out[r] = static_cast<float>(static_cast<const short *>(in)[r]);
        break;
      case NI_BYTE:
        for (int r = 0; r < rows; ++r) out[r] = static_cast<float>(static_cast<const unsigned char *>(in)[r]);
        break;
      default:
        std::fprintf(stderr, "**ASD should never have been here.\n");
        release();
        RETURN(0);
    }
  }
  // From here nothing can fail. The image takes over the new array, and clearing the entry leaves
  // a single owner.
  for (int j = 0; j < nvals; ++j) {
    MRI_IMAGE *im = DBLK_BRICK(blk, j);
    std::free(im->data);
    mri_set_data_pointer(arrays[static_cast<size_t>(j)], im);
    arrays[static_cast<size_t>(j)] = nullptr;
  }
  // The columns are now duplicated in the sub-bricks, so their memory is given back. The element
  // keeps its shape but has null columns, and a second call with this group stops at the check for
  // missing values. A mastered dataset leaves the group's columns in place.
  if (!mastered)
    for (int c = 0; c < nel->vec_num; ++c) {
      NI_free(nel->vec[c]);
      nel->vec[c] = nullptr;
    }
  // Limits on the values are applied last because they act on the loaded data. A bottom above the
  // top means that no range was set.
  if (blk->master_value_count > 0 || blk->master_bot <= blk->master_top) THD_apply_master_limits(blk);
  RETURN(nvals);
}

int nsd_string_atr_to_slist(char ***slist, int n, THD_ATR *atr) {
  ENTRY("nsd_string_atr_to_slist");
  const int dbg = get_ni_dset_debug();
  if (slist == nullptr || n < 1) {
    std::fprintf(stderr, "** NSATS: bad params\n");
    RETURN(0);
  }
  if (atr == nullptr) {
    *slist = nullptr;
    if (dbg > 1) std::fprintf(stderr, "NSATS: no attribute to parse\n");
    RETURN(0);
  }
  if (dbg > 2) std::fprintf(stderr, "+d getting string attrs from %s\n", atr->name ? atr->name : "");
  char **sl = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
  // An attribute that is not a string is treated as having no text, so the result is a full list
  // of "#i" fillers and a count of 0.
  const char *txt = atr->type == ATR_STRING_TYPE ? atr->ch : nullptr;
  const int len = txt != nullptr ? atr->nin : 0;
  int pos = 0, copied = 0;
  // The loop runs over the wanted strings, not the fields, so surplus fields are ignored.
  // "beta;;tstat" with n = 4 gives "beta", "#1", "tstat", "#3" and returns 2.
  for (int i = 0; i < n; ++i) {
    std::string field;
    bool have = false;
    if (pos < len) {
      int end = pos;
      while (end < len && txt[end] != ';' && txt[end] != '\0') ++end;
      field.assign(txt + pos, static_cast<size_t>(end - pos));
      have = !field.empty();
      pos = end + 1;
    }
    if (have) {
      if (field.size() > 37) field.resize(37);
      if (dbg > 1) std::fprintf(stderr, "-d string %d = %s\n", i, field.c_str());
      ++copied;
    } else {
      char filler[24];
      std::snprintf(filler, sizeof filler, "#%d", i);
      field = filler;
    }
    sl[i] = static_cast<char *>(std::malloc(field.size() + 1));
    std::memcpy(sl[i], field.c_str(), field.size() + 1);
  }
  if (dbg > 1) std::fprintf(stderr, "-d found %d of %d strings\n", copied, n);
  *slist = sl;
  RETURN(copied);
}
