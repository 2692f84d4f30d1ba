// Surface-dataset markup groups: datasets written as groups and read back
// (every column kind, node lists, labels, statistics, time step), value
// label tables, ".zarl.dset" files opened and loaded by name in text and
// binary form, and bad files refused without a partly loaded dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/load.h"
#include "dataset/formats/markup_dataset_files.h"
#include "dataset/formats/markup_type_helpers.h"
#include "dataset/open_dataset.h"
#include "dataset/open_one.h"
#include "dataset/formats/surface_group_reading.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/write.h"
#include "dataset/formats/zarl_files.h"
#include "markup/ni_columns.h"
#include "markup/ni_dtable.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "tests/support/oracle.h"

namespace {

// Writes surface datasets as groups of markup elements, reads them back and compares, first in
// memory and then through files. make_surface_dataset and expect_same_dataset are the two ends of
// that round trip, and both take their numbers from stored and factor. Other tests build groups or
// file texts by hand, to reach label tables, binary data made by numpy and malformed input. The
// writer's options are shared by the whole process, so each test holds a Settings object that
// reloads them when it ends.
constexpr int N = 6;
// The nodes are not in ascending order, so the writer has to mark the list as unsorted, and a
// reader that sorted it would fail the comparison.
const int kNodes[N] = {40, 2, 17, 5, 9, 33};

// Stored value i of sub-brick k of a dataset of the given kind.
double stored(int kind, int k, int i) {
  // Each formula stays within its kind. Bytes wrap at 256: i = 5, k = 1 gives 286, stored as 30.
  // Shorts run from -3333 to 2223, and ints reach 210004, which a short could not hold.
  switch (kind) {
    case MRI_byte: return (37 * i + 90 * k + 11) % 256;
    case MRI_short: return (i - 3) * 1111 + k;
    case MRI_int: return (i - 2) * 70001 + k;
    default: return std::sin(1.3 * i + k) * 40.0;
  }
}

// A factor of 0 means unscaled. Sub-brick 0 is scaled by 0.5 and sub-brick 1 is not, so one
// dataset covers both cases; complex data is left unscaled in both.
float factor(int kind, int k) { return (k == 0 && kind != MRI_complex) ? 0.5f : 0.0f; }

// Builds a dataset of N nodes and two time points whose sub-bricks have the given kind. It starts
// as float and has each brick replaced, then gets its factors, labels, statistic and node list.
// The caller frees it.
THD_3DIM_DATASET *make_surface_dataset(int kind) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{N, 1, 1}};
  // The step is given as 2000 ms; expect_same_dataset wants it back as 2 s.
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 2, EKV_datum_all, MRI_float, EKV_ntt, 2, EKV_ttdel, 2000.0,
                            EKV_tunits, UNITS_MSEC_TYPE, EKV_none),
            0);
  for (int k = 0; k < 2; ++k) {
    void *arr = std::calloc(N, static_cast<size_t>(mri_kind_bytes(kind)));
    for (int i = 0; i < N; ++i) {
      const double v = stored(kind, k, i);
      switch (kind) {
        case MRI_byte: static_cast<unsigned char *>(arr)[i] = static_cast<unsigned char>(v); break;
        case MRI_short: static_cast<short *>(arr)[i] = static_cast<short>(v); break;
        case MRI_int: static_cast<int *>(arr)[i] = static_cast<int>(v); break;
        case MRI_float: static_cast<float *>(arr)[i] = static_cast<float>(v); break;
        case MRI_double: static_cast<double *>(arr)[i] = v; break;
        case MRI_complex:
          // The imaginary part is -2 times the real one, so swapped or dropped parts would show.
          static_cast<complex *>(arr)[i] = complex{static_cast<float>(v), static_cast<float>(-2 * v)};
          break;
      }
    }
    // arr is not freed here, because it becomes the dataset's own brick.
    EDIT_substitute_brick(ds, k, kind, arr);
    EDIT_dset_items(ds, EKV_brick_fac_one + k, static_cast<double>(factor(kind, k)), EKV_none);
  }
  // The array reads code 3, one parameter, then that parameter, 12. It is expected back as
  // statcode 3 and a stataux holding 12.
  float tpar[3] = {3.0f, 1.0f, 12.0f};  // t statistic, 12 degrees of freedom
  EDIT_dset_items(ds, EKV_brick_label_one + 0, "first", EKV_none);  // one item of each kind per call
  EDIT_dset_items(ds, EKV_brick_label_one + 1, "second", EKV_brick_stataux_one + 1, tpar, EKV_none);
  ds->dblk->nnodes = N;
  // The dataset releases its node list, so it gets a heap copy and not the constant array.
  ds->dblk->node_list = static_cast<int *>(std::malloc(sizeof kNodes));
  std::memcpy(ds->dblk->node_list, kNodes, sizeof kNodes);
  return ds;
}

// Checks that back holds the true values, node list, labels, statistic
// and time step of a dataset made by make_surface_dataset(kind).
void expect_same_dataset(THD_3DIM_DATASET *back, int kind, const std::string &what) {
  // A failed ASSERT returns from this helper only, not from the calling test. It stops here before
  // a null pointer or a missing sub-brick is read.
  ASSERT_NE(back, nullptr) << what;
  EXPECT_EQ(DSET_NX(back), N) << what;
  EXPECT_EQ(DSET_NY(back), 1) << what;
  ASSERT_EQ(DSET_NVALS(back), 2) << what;
  ASSERT_EQ(back->dblk->nnodes, N) << what;
  for (int i = 0; i < N; ++i) EXPECT_EQ(back->dblk->node_list[i], kNodes[i]) << what;
  EXPECT_STREQ(DSET_BRICK_LABEL(back, 0), "first") << what;
  EXPECT_STREQ(DSET_BRICK_LABEL(back, 1), "second") << what;
  ASSERT_NE(back->dblk->brick_statcode, nullptr) << what;
  EXPECT_EQ(back->dblk->brick_statcode[0], 0) << what;
  // The code set through tpar on sub-brick 1; sub-brick 0 has no statistic and must read 0.
  EXPECT_EQ(back->dblk->brick_statcode[1], 3) << what;
  ASSERT_NE(back->dblk->brick_stataux[1], nullptr) << what;
  EXPECT_FLOAT_EQ(back->dblk->brick_stataux[1][0], 12.0f) << what;
  ASSERT_TRUE(HAS_TIMEAXIS(back)) << what;
  EXPECT_FLOAT_EQ(back->taxis->ttdel, 2.0f) << what;
  EXPECT_EQ(back->taxis->units, UNITS_SEC_TYPE) << what;
  for (int k = 0; k < 2; ++k) {
    ASSERT_NE(DSET_ARRAY(back, k), nullptr) << what;
    // Values are compared after scaling, with 0 counted as factor 1. A short of 2222 at k = 0 has
    // the true value 1111, and that is what must come back, whatever factor the new dataset
    // records.
    const float fac = factor(kind, k) == 0.0f ? 1.0f : factor(kind, k);
    for (int i = 0; i < N; ++i) {
      if (kind == MRI_complex) {
        ASSERT_EQ(DSET_BRICK_TYPE(back, k), MRI_complex) << what;
        const complex c = static_cast<complex *>(DSET_ARRAY(back, k))[i];
        EXPECT_FLOAT_EQ(c.r, static_cast<float>(stored(kind, k, i))) << what;
        EXPECT_FLOAT_EQ(c.i, static_cast<float>(-2 * stored(kind, k, i))) << what;
      } else {
        // Whatever the original kind, loaded data that is not complex is float, even where the
        // column was written as bytes or shorts.
        ASSERT_EQ(DSET_BRICK_TYPE(back, k), MRI_float) << what;
        const float bf = DSET_BRICK_FACTOR(back, k) == 0.0f ? 1.0f : DSET_BRICK_FACTOR(back, k);
        EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(back, k))[i] * bf,
                        static_cast<float>(stored(kind, k, i)) * fac)
            << what << " k=" << k << " i=" << i;
      }
    }
  }
}

// Looks only at the group's direct parts and passes over nested groups, so an element inside a
// label table is not found. It gives the first match or null, and the element stays the group's.
NI_element *part_named(NI_group *ngr, const char *name) {
  for (int p = 0; p < ngr->part_num; ++p)
    if (NI_element_type(ngr->part[p]) == NI_ELEMENT_TYPE && std::strcmp(NI_element_name(ngr->part[p]), name) == 0)
      return static_cast<NI_element *>(ngr->part[p]);
  return nullptr;
}

// Gives null when the attribute is absent or its column is not text. The string belongs to the
// group and must not be used after the group is freed.
const char *atr_text(NI_group *ngr, const char *atr_name) {
  NI_element *e = NI_find_element_by_aname(ngr, "ORNU_atr", "atr_name", atr_name);
  return e != nullptr && e->vec_type[0] == NI_STRING ? static_cast<char **>(e->vec[0])[0] : nullptr;
}

// Reloads the writer's options from the environment at both ends of a test. The destructor removes
// the two variables before it reloads, or the reload would pick up their old values. It also runs
// when a failed ASSERT leaves the test early.
struct Settings {
  Settings() { set_ni_globs_from_env(); }
  ~Settings() {
    unsetenv("ORNU_ZARL_TEXT_DATA");
    unsetenv("ORNU_NSD_TO_FLOAT");
    set_ni_globs_from_env();
  }
};

}  // namespace

// Sends each kind through a group twice, as stored and converted to float. It checks the written
// group first and the dataset read from it after that, because reading empties the data columns.
TEST(MarkupSurfaceGroups, EveryColumnKindReadsBackThroughAGroup) {
  Settings restore;
  const int kinds[] = {MRI_byte, MRI_short, MRI_int, MRI_float, MRI_double, MRI_complex};
  for (int to_float = 0; to_float < 2; ++to_float) {
    for (int kind : kinds) {
      const std::string what = std::string(mri_kind_name(kind)) + (to_float ? " to_float" : " as stored");
      set_ni_dset_to_float(to_float);
      THD_3DIM_DATASET *ds = make_surface_dataset(kind);
      // The second argument asks for the data; with 0, as in the next test, the group gets no
      // SPARSE_DATA.
      NI_group *ngr = THD_dset_to_ni_surf_dset(ds, 1);
      ASSERT_NE(ngr, nullptr) << what;
      EXPECT_STREQ(NI_get_attribute(ngr, "dset_type"), "Node_Bucket") << what;
      // A node dataset has no orientation to record; the voxel grid further down does write this
      // attribute.
      EXPECT_EQ(NI_find_element_by_aname(ngr, "ORNU_atr", "atr_name", "ORIENT_SPECIFIC"), nullptr) << what;
      NI_element *data = part_named(ngr, "SPARSE_DATA");
      ASSERT_NE(data, nullptr) << what;
      EXPECT_STREQ(NI_get_attribute(data, "data_type"), "Node_Bucket_data") << what;
      EXPECT_STREQ(NI_get_attribute(data, "ni_timestep"), "2") << what;
      // Only unscaled bytes and shorts keep their kind; the rest carry true values.
      const int want1 = kind == MRI_complex ? NI_COMPLEX
                        : (!to_float && (kind == MRI_byte || kind == MRI_short)) ? kind
                                                                                  : NI_FLOAT;
      // Sub-brick 1 is the unscaled one. kind is compared directly with a column type, so this
      // relies on bytes and shorts having the same number in both sets of codes.
      EXPECT_EQ(data->vec_type[1], want1) << what;
      // Sub-brick 0 has the factor 0.5, so bytes and shorts become floats here even when
      // conversion is off.
      EXPECT_EQ(data->vec_type[0], kind == MRI_complex ? NI_COMPLEX : NI_FLOAT) << what;
      NI_element *idx = part_named(ngr, "INDEX_LIST");
      ASSERT_NE(idx, nullptr) << what;
      EXPECT_STREQ(NI_get_attribute(idx, "sorted_node_def"), "No") << what;
      ASSERT_NE(atr_text(ngr, "COLMS_LABS"), nullptr) << what;
      EXPECT_STREQ(atr_text(ngr, "COLMS_LABS"), "first;second;") << what;

      // Reading takes two steps: this call builds the dataset from the group's description, and
      // THD_add_sparse_data then fills the sub-bricks and returns how many it filled.
      THD_3DIM_DATASET *back = THD_ni_surf_dset_to_ornu(ngr);
      ASSERT_NE(back, nullptr) << what;
      EXPECT_EQ(THD_add_sparse_data(back, ngr), 2) << what;
      EXPECT_EQ(data->vec[0], nullptr) << what;  // the columns were handed over
      expect_same_dataset(back, kind, what);
      THD_free_dataset(back);
      // The data was moved out of the group, so freeing the group after the dataset does not
      // release the same array twice.
      NI_free_element(ngr);
      THD_free_dataset(ds);
    }
  }
}

TEST(MarkupSurfaceGroups, ColumnSummaryAndTypes) {
  Settings restore;
  set_ni_dset_to_float(0);
  THD_3DIM_DATASET *ds = make_surface_dataset(MRI_short);
  short *s = static_cast<short *>(DSET_ARRAY(ds, 1));
  // Overwriting row 5 also removes this column's old maximum, 2223.
  s[3] = s[5] = -9000;  // two minima: the first position is reported
  NI_group *ngr = THD_dset_to_ni_surf_dset(ds, 0);
  ASSERT_NE(ngr, nullptr);
  EXPECT_EQ(part_named(ngr, "SPARSE_DATA"), nullptr);
  ASSERT_NE(atr_text(ngr, "COLMS_RANGE"), nullptr);
  // Each entry is minimum, maximum and their two positions. Column 0 is scaled: -3333 * 0.5 =
  // -1666.5 in row 0 and 2222 * 0.5 = 1111 in row 5. In column 1 the maximum is now 1111 + 1 =
  // 1112 in row 4. Positions are rows, not node numbers: row 0 is node 40.
  EXPECT_STREQ(atr_text(ngr, "COLMS_RANGE"), "-1666.5 1111 0 5;-9000 1112 3 4");
  EXPECT_STREQ(atr_text(ngr, "COLMS_TYPE"), "Generic_Float;Generic_Short");
  NI_free_element(ngr);
  THD_free_dataset(ds);
}

// Covers a 3x2x1 grid without a node list. It is written as a voxel dataset, but read back as one
// row of 6 values.
TEST(MarkupSurfaceGroups, VoxelGridsAndDefaultNodeLists) {
  Settings restore;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{3, 2, 1}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  float *v = static_cast<float *>(std::calloc(6, sizeof(float)));
  for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(i * i);
  EDIT_substitute_brick(ds, 0, MRI_float, v);
  // A factor of 2: the group holds the true values and records no factor.
  ASSERT_EQ(EDIT_dset_items(ds, EKV_brick_fac_one + 0, 2.0, EKV_none), 0);
  for (int add = 0; add < 2; ++add) {
    // With this option on, the writer makes up an INDEX_LIST for the 6 voxels; with it off, the
    // group has none and the dataset read back has no nodes.
    set_ni_dset_add_nodes(add);
    NI_group *ngr = THD_dset_to_ni_surf_dset(ds, 1);
    ASSERT_NE(ngr, nullptr);
    EXPECT_STREQ(NI_get_attribute(ngr, "dset_type"), "Voxel_Bucket");
    // the four grid attributes come first, in this order
    std::vector<std::string> first;
    // Parts without an atr_name are skipped, so the order is checked among the attributes only.
    for (int p = 0; p < ngr->part_num && first.size() < 4; ++p)
      if (const char *an = NI_get_attribute(ngr->part[p], "atr_name")) first.push_back(an);
    EXPECT_EQ(first, (std::vector<std::string>{"DATASET_DIMENSIONS", "IJK_TO_DICOM_REAL", "BRICK_FLOAT_FACS",
                                               "ORIENT_SPECIFIC"}));
    const NI_element *facs = NI_find_element_by_aname(ngr, "ORNU_atr", "atr_name", "BRICK_FLOAT_FACS");
    ASSERT_NE(facs, nullptr);
    // The factor must be recorded as 0, since the column is already scaled; keeping 2 would scale
    // the values twice when read.
    EXPECT_EQ(static_cast<const float *>(facs->vec[0])[0], 0.0f);
    EXPECT_EQ(part_named(ngr, "INDEX_LIST") != nullptr, add == 1);
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *back = THD_ni_surf_dset_to_ornu(ngr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("** Voxel_Bucket dataset will be collapsed to 1D..."),
              std::string::npos);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DSET_NX(back), 6);
    EXPECT_EQ(back->dblk->nnodes, add ? 6 : 0);
    ASSERT_EQ(THD_add_sparse_data(back, ngr), 1);
    // 5 * 5 = 25 times the factor 2.
    EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(back, 0))[5], 50.0f);
    THD_free_dataset(back);
    NI_free_element(ngr);
  }
  set_ni_dset_add_nodes(0);
  // A node list that does not match the grid is refused.
  ds->dblk->nnodes = 4;
  ds->dblk->node_list = static_cast<int *>(std::calloc(4, sizeof(int)));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_dset_to_ni_surf_dset(ds, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("** datablock nnodes differs from nx 4, 6"), std::string::npos);
  THD_free_dataset(ds);
}

// Builds a label dataset with a nested label table by hand, once per case. A table with odd column
// names is used with a warning; one with a wrong number of columns is dropped, yet the dataset
// itself is still returned.
TEST(MarkupSurfaceGroups, LabelTablesInBothForms) {
  Settings restore;
  // ncols is 2 for key and name, or 6 with four colour columns before them. made says whether a
  // table is expected in the dataset, and an empty message means the error output is not checked.
  struct Case {
    int ncols;
    const char *clabs;
    bool made;
    const char *message;
  } cases[] = {
      {2, "key;name", true, ""},
      {6, "R;G;B;A;key;name", true, ""},
      {2, "k;n", true, "** have ALT CLABS 'k;n', should be 'key;name'"},
      {3, "key;name", false, "** ZARL ALT SData, bad ncols = 3"},
  };
  const int keys[3] = {1, 2, 7};
  const char *names[3] = {"left", "right", "seven"};
  const float rgba[3] = {0.1f, 0.5f, 1.0f};
  for (const Case &c : cases) {
    NI_group *ngr = NI_new_group_element();
    NI_rename_group(ngr, "ORNU_dataset");
    NI_set_attribute(ngr, "dset_type", "Node_Label");
    NI_element *lab = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(lab, "atr_name", "COLMS_LABS");
    const char *labtext[1] = {"regions"};
    NI_add_column(lab, NI_STRING, labtext);
    NI_add_to_group(ngr, lab);
    NI_element *data = NI_new_data_element("SPARSE_DATA", 3);
    NI_set_attribute(data, "data_type", "Node_Label_data");
    NI_add_column(data, NI_INT, keys);
    NI_add_to_group(ngr, data);
    NI_group *lt = NI_new_group_element();
    NI_rename_group(lt, "ORNU_labeltable");
    // The nested table has a COLMS_LABS of its own. The reader must take sub-brick labels from the
    // outer one, which the label check below tests.
    NI_element *tl = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(tl, "atr_name", "COLMS_LABS");
    const char *tltext[1] = {c.clabs};
    NI_add_column(tl, NI_STRING, tltext);
    NI_add_to_group(lt, tl);
    NI_element *td = NI_new_data_element("SPARSE_DATA", 3);
    if (c.ncols == 6)
      for (int k = 0; k < 4; ++k) NI_add_column(td, NI_FLOAT, rgba);
    // One extra column in front of key and name fits neither of the two forms.
    if (c.ncols == 3) NI_add_column(td, NI_FLOAT, rgba);
    NI_add_column(td, NI_INT, keys);
    NI_add_column(td, NI_STRING, names);
    NI_add_to_group(lt, td);
    // The table is now part of ngr, so the single free at the end of the loop covers it and its
    // elements.
    NI_add_to_group(ngr, lt);

    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_ni_surf_dset_to_ornu(ngr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(ds, nullptr) << c.ncols;
    if (c.message[0] != '\0') {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_STREQ(DSET_BRICK_LABEL(ds, 0), "regions");  // the table's labels stay the table's
    THD_ATR *atr = THD_find_char_atr(ds->dblk, "VALUE_LABEL_DTABLE");
    EXPECT_EQ(atr != nullptr, c.made) << c.ncols;
    if (atr != nullptr) {
      Dtable *dt = Dtable_from_zarl_text(atr->ch);
      ASSERT_NE(dt, nullptr);
      for (int r = 0; r < 3; ++r) {
        // The table is searched by text, so key 7 is looked up as "7".
        const std::string key = std::to_string(keys[r]);
        ASSERT_NE(Dtable_find_forward(key.c_str(), dt), nullptr) << key;
        EXPECT_STREQ(Dtable_find_forward(key.c_str(), dt), names[r]);
      }
      Dtable_destroy(dt);
    }
    THD_free_dataset(ds);
    NI_free_element(ngr);
  }
}

namespace {

// The rows hold one value per column, so the sub-bricks are 1.5, -2, 3.25 and 4, 5, 6, on nodes 5,
// 1 and 9. The statistics text has one entry per column: none for the first, a z score for the
// second.
const char kTextFixture[] =
    "<ORNU_dataset dset_type=\"Node_Bucket\" self_idcode=\"XYZ_fixture_text_0000001\" ni_form=\"ni_group\">\n"
    "<ORNU_atr ni_type=\"String\" ni_dimen=\"1\" atr_name=\"COLMS_LABS\">\n\"alpha;beta\"\n</ORNU_atr>\n"
    "<ORNU_atr ni_type=\"String\" ni_dimen=\"1\" atr_name=\"COLMS_STATSYM\">\n\"none;Zscore()\"\n</ORNU_atr>\n"
    "<INDEX_LIST ni_type=\"int\" ni_dimen=\"3\" sorted_node_def=\"No\">\n5\n1\n9\n</INDEX_LIST>\n"
    "<SPARSE_DATA ni_type=\"float,int\" ni_dimen=\"3\" data_type=\"Node_Bucket_data\">\n"
    "1.5 4\n-2 5\n3.25 6\n</SPARSE_DATA>\n"
    "</ORNU_dataset>\n";

// Wraps the given elements in a group without checking them. An empty string leaves that element
// out, which is how the cases without a node list or without data are made.
std::string fixture_with(const std::string &index_list, const std::string &sparse) {
  return "<ORNU_dataset dset_type=\"Node_Bucket\" ni_form=\"ni_group\">\n" + index_list + sparse + "</ORNU_dataset>\n";
}

// Also loads the data, so the sub-bricks are in memory after this call. The int column is expected
// as floats.
void expect_fixture_values(THD_3DIM_DATASET *ds, const std::string &what) {
  ASSERT_NE(ds, nullptr) << what;
  ASSERT_EQ(DSET_NX(ds), 3) << what;
  ASSERT_EQ(DSET_NVALS(ds), 2) << what;
  ASSERT_TRUE(DSET_load(ds)) << what;
  const float want[2][3] = {{1.5f, -2.0f, 3.25f}, {4, 5, 6}};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(ds, k))[i], want[k][i]) << what;
  ASSERT_EQ(ds->dblk->nnodes, 3) << what;
  EXPECT_EQ(ds->dblk->node_list[2], 9) << what;
}

}  // namespace

// Opens the same small dataset from a text and from a binary file, and checks both with one
// helper, so the two forms must give equal values.
TEST(MarkupSurfaceGroups, FilesOpenByNameInTextAndBinaryForm) {
  Settings restore;
  ornu_test::TempDir td("zarl_dset");
  ASSERT_TRUE(td.ok());
  const std::string text = td.write("text.zarl.dset", kTextFixture);
  // Opening gives the description: storage mode, id, labels and statistics. The values arrive with
  // DSET_load inside the helper.
  THD_3DIM_DATASET *ds = THD_open_one_dataset(text.c_str());
  expect_fixture_values(ds, "text");
  EXPECT_EQ(DSET_STORAGE_MODE(ds), STORAGE_BY_NI_SURF_DSET);
  EXPECT_STREQ(ds->idcode.str, "XYZ_fixture_text_0000001");
  EXPECT_STREQ(DSET_BRICK_LABEL(ds, 1), "beta");
  EXPECT_EQ(ds->dblk->brick_statcode[1], 5);  // z score
  EXPECT_EQ(ds->dblk->brick_statcode[0], 0);
  THD_free_dataset(ds);

  // The binary columns are written by numpy, independently of our writer.
  const std::string bin = td.file("bin.zarl.dset");
  // The structured type has no padding, so a row is a 4-byte float followed by a 4-byte int, and
  // the three rows take 24 bytes, interleaved like the text rows.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "rows = np.zeros(3, dtype=[('f', '<f4'), ('i', '<i4')])\n"
      "rows['f'] = [1.5, -2, 3.25]; rows['i'] = [4, 5, 6]\n"
      "with open(sys.argv[1], 'wb') as f:\n"
      "  f.write(b'<ORNU_dataset dset_type=\"Node_Bucket\" ni_form=\"ni_group\">\\n')\n"
      "  f.write(b'<INDEX_LIST ni_type=\"int\" ni_dimen=\"3\" ni_form=\"binary.lsbfirst\">')\n"
      "  f.write(np.array([5, 1, 9], dtype='<i4').tobytes())\n"
      "  f.write(b'</INDEX_LIST>\\n<SPARSE_DATA ni_type=\"float,int\" ni_dimen=\"3\" ni_form=\"binary.lsbfirst\" "
      "data_type=\"Node_Bucket_data\">')\n"
      "  f.write(rows.tobytes())\n"
      "  f.write(b'</SPARSE_DATA>\\n</ORNU_dataset>\\n')\n",
      {bin});
  ASSERT_TRUE(r.ok());
  ds = THD_open_one_dataset(bin.c_str());
  expect_fixture_values(ds, "binary");
  // Taken from the lsbfirst in the elements' ni_form.
  EXPECT_EQ(ds->dblk->diskptr->byte_order, LSB_FIRST);
  THD_free_dataset(ds);

  // A sub-brick selector picks the column.
  const std::string sel = text + "[1]";
  ds = THD_open_dataset(sel.c_str());
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(DSET_NVALS(ds), 1);
  ASSERT_TRUE(DSET_load(ds));
  // Column 1 has become sub-brick 0, so its third value is 6, not the 3.25 of column 0.
  EXPECT_FLOAT_EQ(static_cast<float *>(DSET_ARRAY(ds, 0))[2], 6.0f);
  THD_free_dataset(ds);
}

// Writes a byte dataset to disk as text and as binary, and compares what is read back. Its scaled
// sub-brick goes out as floats, its unscaled one as bytes.
TEST(MarkupSurfaceGroups, WrittenFilesReadBack) {
  Settings restore;
  ornu_test::TempDir td("zarl_dset");
  ASSERT_TRUE(td.ok());
  for (const char *mode : {"YES", "NO"}) {
    // The test does not reload the options after setenv, so the write has to pick up both
    // variables itself.
    setenv("ORNU_ZARL_TEXT_DATA", mode, 1);
    setenv("ORNU_NSD_TO_FLOAT", "NO", 1);  // bytes stay bytes where unscaled
    THD_3DIM_DATASET *ds = make_surface_dataset(MRI_byte);
    const std::string prefix = std::string("out_") + mode + ".zarl.dset";
    ASSERT_TRUE(THD_write_3dim_dataset(td.path().c_str(), prefix.c_str(), ds, true)) << mode;
    THD_free_dataset(ds);
    const std::string file = td.file(prefix);
    const std::string body = td.read(prefix);
    EXPECT_NE(body.find("dset_type=\"Node_Bucket\""), std::string::npos) << mode;
    // Both sides are true or false together: a binary form must appear with NO and must not appear
    // with YES.
    EXPECT_EQ(body.find("ni_form=\"binary") != std::string::npos, std::string(mode) == "NO") << mode;
    THD_3DIM_DATASET *back = THD_open_one_dataset(file.c_str());
    ASSERT_NE(back, nullptr) << mode;
    ASSERT_TRUE(DSET_load(back)) << mode;
    expect_same_dataset(back, MRI_byte, std::string("file, text data ") + mode);
    THD_free_dataset(back);
  }
}

// Bad files are refused; each says why (the missing data type only under
// debugging).
TEST(MarkupSurfaceGroups, BadFilesAreRefusedWithAMessage) {
  Settings restore;
  ornu_test::TempDir td("zarl_dset");
  ASSERT_TRUE(td.ok());
  // Valid data, so the cases that use it can fail only because of their node list.
  const std::string good_data =
      "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"3\" data_type=\"Node_Bucket_data\">1 2 3</SPARSE_DATA>\n";
  // An empty message is a check of its own: nothing at all may be printed for that case.
  struct Case {
    const char *what;
    std::string text;
    const char *message;
  } cases[] = {
      {"float node list", fixture_with("<INDEX_LIST ni_type=\"float\" ni_dimen=\"3\">1 2 3</INDEX_LIST>\n", good_data),
       "INDEX_LIST has bad type 3"},
      {"two-column node list",
       fixture_with("<INDEX_LIST ni_type=\"2*int\" ni_dimen=\"3\">1 2 3 4 5 6</INDEX_LIST>\n", good_data),
       "INDEX_LIST has 2 columns"},
      {"short node list", fixture_with("<INDEX_LIST ni_type=\"int\" ni_dimen=\"2\">1 2</INDEX_LIST>\n", good_data),
       "** node list len (2) != data len (3)"},
      {"fewer data rows than nodes",
       fixture_with("<INDEX_LIST ni_type=\"int\" ni_dimen=\"4\">1 2 3 4</INDEX_LIST>\n", good_data),
       "** node list len (4) != data len (3)"},
      {"truncated data",
       fixture_with("",
                    "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"3\" data_type=\"Node_Bucket_data\">1 2"
                    "</SPARSE_DATA>\n"),
       "SPARSE_DATA holds 2 of its 3 rows"},
      {"huge declared size",
       fixture_with("",
                    "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"2000000000\" data_type=\"Node_Bucket_data\">1 2"
                    "</SPARSE_DATA>\n"),
       "exceed the limit"},
      {"double column",
       fixture_with("",
                    "<SPARSE_DATA ni_type=\"double\" ni_dimen=\"3\" data_type=\"Node_Bucket_data\">1 2 3"
                    "</SPARSE_DATA>\n"),
       "** NI_SURF_DSET has has invalid type 4"},
      {"no data type", fixture_with("", "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"3\">1 2 3</SPARSE_DATA>\n"), ""},
      {"no data", fixture_with("", ""), "missing SPARSE_DATA"},
      {"empty column type",
       fixture_with("",
                    "<SPARSE_DATA ni_type=\"\" ni_dimen=\"3\" data_type=\"Node_Bucket_data\">0.74 1.5 2.25"
                    "</SPARSE_DATA>\n"),
       "SPARSE_DATA has an empty ni_type"},
  };
  for (const Case &c : cases) {
    const std::string f = td.write("bad.zarl.dset", c.text);
    testing::internal::CaptureStderr();
    THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ds, nullptr) << c.what;
    if (c.message[0] == '\0')
      EXPECT_EQ(err, "") << c.what;
    else
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    THD_free_dataset(ds);
  }
  {
    // Settings does not clear this variable, so the block removes it itself once the output is
    // captured.
    setenv("ORNU_ZARL_DEBUG", "1", 1);
    const std::string f =
        td.write("bad.zarl.dset", fixture_with("", "<SPARSE_DATA ni_type=\"float\" ni_dimen=\"3\">1 2 3</SPARSE_DATA>\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_open_one_dataset(f.c_str()), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ORNU_ZARL_DEBUG");
    EXPECT_NE(err.find("** SPARSE_DATA without data_type"), std::string::npos) << err;
  }

  // A file changed between opening and loading: the load fails and leaves
  // no sub-brick partly filled.
  const std::string f = td.write("changing.zarl.dset", kTextFixture);
  THD_3DIM_DATASET *ds = THD_open_one_dataset(f.c_str());
  ASSERT_NE(ds, nullptr);
  // The description read at opening has two sub-bricks, while the replaced file has one column.
  // Only the load can notice this, so it has to compare the counts again before it stores
  // anything.
  td.write("changing.zarl.dset", fixture_with("", good_data));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(DSET_load(ds));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SPARSE_DATA has 1 columns, the dataset 2 sub-bricks"), std::string::npos) << err;
  for (int k = 0; k < DSET_NVALS(ds); ++k) EXPECT_EQ(DSET_ARRAY(ds, k), nullptr);
  THD_free_dataset(ds);
}

TEST(MarkupSurfaceGroups, SmallHelpers) {
  Settings restore;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const std::string forty(40, 'x');
  // Three labels: a short one, an empty one and one of 40 characters.
  const std::string labs = "one;;" + forty;
  // The length includes the closing null character, hence the + 1.
  THD_set_char_atr(ds->dblk, "COLMS_LABS", static_cast<int>(labs.size()) + 1, labs.c_str());
  char **sl = nullptr;
  // Four labels are asked for and the list is filled to that length. The result, 2, counts those
  // found in the text; the empty second and the absent fourth become #1 and #3, numbered from 0,
  // and the long one is cut to 37 characters.
  EXPECT_EQ(nsd_string_atr_to_slist(&sl, 4, THD_find_char_atr(ds->dblk, "COLMS_LABS")), 2);
  ASSERT_NE(sl, nullptr);
  EXPECT_STREQ(sl[0], "one");
  EXPECT_STREQ(sl[1], "#1");
  EXPECT_EQ(std::string(sl[2]), forty.substr(0, 37));
  EXPECT_STREQ(sl[3], "#3");
  // The caller owns the strings and the array, and frees the strings first, as they are reached
  // through the array.
  for (int i = 0; i < 4; ++i) std::free(sl[i]);
  std::free(sl);
  EXPECT_EQ(nsd_string_atr_to_slist(&sl, 3, nullptr), 0);
  // sl still held the freed address, so this shows that the call overwrites it even when there is
  // no attribute.
  EXPECT_EQ(sl, nullptr);
  THD_free_dataset(ds);

  // The two arrays are read in pairs, and each pair must convert in both directions.
  const int nifti[] = {2, 4, 8, 16, 64, 32};
  const int ni[] = {NI_BYTE, NI_SHORT, NI_INT, NI_FLOAT, NI_DOUBLE, NI_COMPLEX};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nifti_dtype_to_ni_type(nifti[i]), ni[i]);
    EXPECT_EQ(ni_type_to_nifti_dtype(ni[i]), nifti[i]);
  }
  // NIfTI's signed byte also becomes NI_BYTE, which converts back to 2, so this mapping is one
  // way. Its RGB code 128 has no column type and gives -1; in the other direction the failure
  // value is 0.
  EXPECT_EQ(nifti_dtype_to_ni_type(256), NI_BYTE);
  EXPECT_EQ(nifti_dtype_to_ni_type(128), -1);
  EXPECT_EQ(ni_type_to_nifti_dtype(NI_STRING), 0);

  NI_element *e = NI_new_data_element("SPARSE_DATA", 1);
  // Without a ni_form there is no byte order to report, which gives -1. Base64 data has a byte
  // order just as binary data does.
  EXPECT_EQ(NI_get_byte_order(e), -1);
  NI_set_attribute(e, "ni_form", "binary.msbfirst");
  EXPECT_EQ(NI_get_byte_order(e), MSB_FIRST);
  NI_set_attribute(e, "ni_form", "base64.lsbfirst");
  EXPECT_EQ(NI_get_byte_order(e), LSB_FIRST);
  NI_free_element(e);

  ornu_test::TempDir td("zarl_dset");
  // The labels decide the order: when the s number changes from one label to the next the result
  // is 2, when the letter changes first it is 1, and without labels it is 0.
  const std::string minor = td.write("minor.zarl", "<d ColumnLabels=\"s0_a;s1_a;s2_a\" ni_type=\"float\" ni_dimen=\"1\">1</d>\n");
  const std::string major = td.write("major.zarl", "<d ColumnLabels=\"s0_a;s0_b;s1_a\" ni_type=\"float\" ni_dimen=\"1\">1</d>\n");
  const std::string none = td.write("none.zarl", "<d ni_type=\"float\" ni_dimen=\"1\">1</d>\n");
  EXPECT_EQ(zarl_get_major_label_order(minor.c_str()), 2);
  EXPECT_EQ(zarl_get_major_label_order(major.c_str()), 1);
  EXPECT_EQ(zarl_get_major_label_order(none.c_str()), 0);

  char *dup = nsd_strdup("node");
  EXPECT_STREQ(dup, "node");
  std::free(dup);
  EXPECT_EQ(nsd_strdup(nullptr), nullptr);
  set_ni_dset_write_mode(NI_BINARY_MODE);
  EXPECT_EQ(get_ni_dset_write_mode(), NI_BINARY_MODE);
}

// Covers writing up to a fixed last node, sending a dataset to a stream, and loading from a
// storage mode that is not handled here.
TEST(MarkupSurfaceGroups, PaddingStreamsAndUnknownModes) {
  Settings restore;
  THD_3DIM_DATASET *ds = make_surface_dataset(MRI_float);
  std::free(ds->dblk->node_list);  // rows are nodes 0..5
  ds->dblk->node_list = nullptr;
  ds->dblk->nnodes = 0;
  // Nodes 0 to 9 make 10 rows for the 6 that exist, and rows 6 to 9 are filled with zeros.
  set_ni_dset_pad_to_node(9);
  NI_group *ngr = THD_dset_to_ni_surf_dset(ds, 1);
  // Padding is switched off before the first ASSERT, so a failure cannot leave it on for later
  // tests.
  set_ni_dset_pad_to_node(-1);
  ASSERT_NE(ngr, nullptr);
  NI_element *data = part_named(ngr, "SPARSE_DATA");
  NI_element *idx = part_named(ngr, "INDEX_LIST");
  ASSERT_NE(data, nullptr);
  ASSERT_NE(idx, nullptr);
  ASSERT_EQ(data->vec_len, 10);
  EXPECT_EQ(static_cast<int *>(idx->vec[0])[9], 9);
  EXPECT_FLOAT_EQ(static_cast<float *>(data->vec[1])[5], static_cast<float>(stored(MRI_float, 1, 5)));
  EXPECT_EQ(static_cast<float *>(data->vec[1])[9], 0.0f);
  NI_free_element(ngr);

  // The header goes to any markup stream; the surface form when the prefix asks.
  ornu_test::TempDir td("zarl_dset");
  // The .zarl.dset ending of the prefix selects the surface form; the stream's own name,
  // stream.txt, plays no part.
  EDIT_dset_items(ds, EKV_prefix, "streamed.zarl.dset", EKV_none);
  const std::string out = td.file("stream.txt");
  EXPECT_TRUE(THD_write_zarl_to_stream(ds, ("file:" + out).c_str(), 1));
  const std::string body = td.read("stream.txt");
  EXPECT_NE(body.find("Node_Bucket"), std::string::npos);
  EXPECT_NE(body.find("self_prefix=\"streamed.zarl.dset\""), std::string::npos);
  // Only the description was sent: the body names the dataset but has no data element.
  EXPECT_EQ(body.find("SPARSE_DATA"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_write_zarl_to_stream(ds, nullptr, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("-d THD_write_zarl_to_stream: invaliad dset 1 or stream"),
            std::string::npos);

  // A datablock of another storage mode is not loaded here, and says so.
  ds->dblk->diskptr->storage_mode = STORAGE_BY_1D;
  testing::internal::CaptureStderr();
  // A result of 1 means failure here, whereas DSET_load gives true on success.
  EXPECT_EQ(THD_load_zarl(ds->dblk), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("of mode 8"), std::string::npos);
  THD_free_dataset(ds);
}

// An rgb sub-brick is written as its luminance, in a float column.
TEST(MarkupSurfaceGroups, ColourSubBricksAreWrittenAsLuminance) {
  Settings restore;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 n{{2, 1, 1}};
  ASSERT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_rgb, EKV_none), 0);
  // An rgb voxel takes three bytes, so two voxels need 6; the array becomes the dataset's brick
  // below.
  unsigned char *c = static_cast<unsigned char *>(std::calloc(6, 1));
  c[0] = 100;  // red only
  c[3] = c[4] = c[5] = 50;
  EDIT_substitute_brick(ds, 0, MRI_rgb, c);
  NI_group *ngr = THD_dset_to_ni_surf_dset(ds, 1);
  ASSERT_NE(ngr, nullptr);
  NI_element *data = part_named(ngr, "SPARSE_DATA");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->vec_type[0], NI_FLOAT);
  // Red has the weight 0.299, so 100 gives 29.9. The three weights add up to 1, so the grey voxel
  // keeps its value of 50.
  EXPECT_NEAR(static_cast<float *>(data->vec[0])[0], 29.9f, 1e-4);
  EXPECT_NEAR(static_cast<float *>(data->vec[0])[1], 50.0f, 1e-4);
  // The type text describes the column as written, not the rgb brick it came from.
  EXPECT_STREQ(atr_text(ngr, "COLMS_TYPE"), "Generic_Float");
  NI_free_element(ngr);
  THD_free_dataset(ds);
}
