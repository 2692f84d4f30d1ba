// Label-dataset colour maps, colour-map names and rotation, node rows of a
// plane and colours as text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/colour_hex_text.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/colour/colour_map_names.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/colour/plane_node_rows.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/tests/logged_messages.h"

namespace {

// A label dataset with the given values, labelled "parc".
PLIV_DSET *label_dset(std::vector<int> v) {
  PLIV_DSET *d = PLIV_CreateDsetPointer("parc.dset", PLIV_NODE_LABEL, nullptr, nullptr, static_cast<int>(v.size()));
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "labels", Node_Index_Label, v.data(), nullptr, 1), 1);
  // This label is the first half of the map name expected outside the classic cases,
  // "parc_ROI_i256".
  NI_set_attribute(d->ngr, "label", "parc");
  return d;
}

}  // namespace

TEST(LabelColourMaps, KeysNamesAndColoursFromTheBaseMap) {
  PLIV_COLOR_MAP *B = PLIV_FindNamedColMap("ROI_i256");
  ASSERT_NE(B, nullptr);
  ASSERT_EQ(B->N_Col, 256);
  // A value inherited from the shell would turn the non-classic cases below into classic ones.
  unsetenv("PLIV_Classic_Label_Colors");
  struct Case {
    std::vector<int> values;
    bool classic_env;
    std::vector<int> keys;  // first keys
    std::vector<int> rows;  // base-map rows of their colours
    std::string name;       // map name
  };
  // Zero is no key and duplicates count once, so 0, 3, 7, 3 gives keys 3 and 7, and the remaining
  // rows count on from the largest: 8, 9. Outside classic mode a key's colour comes from row 256
  // minus the key, 253 for 3 and 249 for 7, held at 255 for negative keys. Classic mode hands out
  // rows 0, 1, 2 in key order.
  const std::vector<Case> cases = {
      {{0, 3, 7, 3}, false, {3, 7, 8, 9}, {253, 249}, "parc_ROI_i256"},
      {{0, 3, 7, 3}, true, {3, 7, 8, 9}, {0, 1, 2}, "ROI_i256"},
      {{0, 5, 300}, false, {5, 300, 301}, {0, 1}, "ROI_i256"},  // largest not below 255: classic
      {{0, 0}, false, {1, 2, 3}, {0, 1}, "parc_ROI_i256"},      // no key: keys from 1
      {{-3, -1}, false, {-3, -1, 0}, {255, 255}, "parc_ROI_i256"},  // largest below 255, even negative
  };
  for (const auto &c : cases) {
    if (c.classic_env) setenv("PLIV_Classic_Label_Colors", "YES", 1);
    PLIV_DSET *d = label_dset(c.values);
    NI_group *lt = PLIV_CreateCmapForLabelDset(d, nullptr, -1);
    // Cleared before the first assertion that can leave the test, so the setting can't leak into
    // later cases.
    unsetenv("PLIV_Classic_Label_Colors");
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(PLIV_NI_Cmap_of_Dset(d), lt);
    // The variable is unset by now, so in the classic case this also shows that an existing map
    // isn't rebuilt under the other rule.
    EXPECT_EQ(PLIV_CreateCmapForLabelDset(d, nullptr, -1), lt);  // already there: nothing added
    PLIV_COLOR_MAP *cm = PLIV_NICmapToCmap(lt);
    ASSERT_NE(cm, nullptr);
    EXPECT_STREQ(cm->Name, c.name.c_str());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(cm->idvec[i], c.keys[i]) << i;
      char want[16];
      // The sign counts towards the four places: 3 gives "ROI_0003" and -3 gives "ROI_-003".
      std::snprintf(want, sizeof want, "ROI_%04d", c.keys[i]);
      EXPECT_STREQ(cm->cname[i], want);
    }
    for (size_t i = 0; i < c.rows.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(cm->M[i][k], B->M[c.rows[i]][k]) << i;
    PLIV_Free_ColorMap(cm);
    PLIV_FreeDset(d);
  }
  // The base map's own keys and names are put back.
  PLIV_COLOR_MAP *again = PLIV_FindNamedColMap("ROI_i256");
  EXPECT_EQ(again, B);

  // Here the caller supplies the map. Its keys run from 1 to 10, so label 4 has a row but label 0
  // has none, and one missing key is enough for refusal.
  PLIV_DSET *d = label_dset({0, 4});
  PLIV_COLOR_MAP *ten = PLIV_NewColorMap(10, 3, "ten");
  ten->idvec = static_cast<int *>(std::malloc(10 * sizeof(int)));
  ten->cname = static_cast<char **>(std::calloc(10, sizeof(char *)));
  for (int i = 0; i < 10; ++i) {
    ten->idvec[i] = i + 1;
    ten->cname[i] = strdup("x");
  }
  // Key 4 sits in row 3, yet the lookup finds nothing until the key hash exists; it doesn't fall
  // back to scanning idvec.
  EXPECT_EQ(PLIV_ColMapKeyIndex(4, ten), -1);  // no hash yet
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_IsCmapOKForLabelDset(d, ten));
  EXPECT_EQ(PLIV_CreateCmapForLabelDset(d, ten, -1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Key[0] 0 has no entry in cmap ten"), std::string::npos) << err;
  EXPECT_NE(err.find("Provided cmap is no good"), std::string::npos);
  EXPECT_EQ(PLIV_ColMapKeyIndex(4, ten), 3);  // the fit test built the hash
  PLIV_Free_ColorMap(ten);
  PLIV_FreeDset(d);

  // More unique values than rows of the base map.
  std::vector<int> many(300);
  // 300 distinct non-zero labels can't each have a row in a base map of 256.
  for (int i = 0; i < 300; ++i) many[i] = i + 1;
  d = label_dset(many);
  InstalledLog log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateCmapForLabelDset(d, nullptr, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Either no unique values or too many of them"),
            std::string::npos);
  EXPECT_EQ(log.size(), 0);  // printed only
  PLIV_FreeDset(d);
}

TEST(ColourMapNames, ModesIndicesAndRotation) {
  EXPECT_STREQ(PLIV_CmapModeName(2), "NearestNeighbor");
  EXPECT_STREQ(PLIV_CmapModeName(7), "Unexpected business");
  ASSERT_NE(PLIV_FindNamedColMap("ygbrp256"), nullptr);  // builds the database
  // "roi256" is another name for an entry whose own name is "ygbrp256", so looking the index up
  // again returns a different string.
  const int i = PLIV_StandardMapIndex("roi256");
  ASSERT_GE(i, 0);
  int n = 0;
  EXPECT_STREQ(PLIV_StandardMapName(i, &n), "ygbrp256");
  EXPECT_EQ(n, 256);
  EXPECT_EQ(PLIV_StandardMapName(-1, &n), nullptr);
  EXPECT_EQ(PLIV_StandardMapIndex(nullptr), -1);

  // Each row holds a tenth of its row number, so a colour tells which row it started from.
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(10, 3, "ramp");
  for (int r = 0; r < 10; ++r)
    for (int k = 0; k < 3; ++k) cm->M[r][k] = 0.1f * static_cast<float>(r);
  for (int k = 0; k < 3; ++k) cm->M0[k] = 0.0f;
  // Fractions are shares of the ten rows: 0.25 is 2.5 rows and moves 3, while 0.95 moves only 5,
  // half the map. A value of 1 or -1 moves a single row, and the result is the size of the move
  // without its sign.
  struct {
    float f;
    int s;
  } shifts[] = {{0.25f, 3}, {0.95f, 5}, {0.1f, 1}, {1.0f, 1}, {-1.0f, 1}};
  for (auto c : shifts) EXPECT_EQ(PLIV_Rotate_Color_Map(cm, c.f), c.s) << c.f;
  // Net shift so far: 3 + 5 + 1 + 1 - 1 = 9: row 9 holds the first colour.
  EXPECT_FLOAT_EQ(cm->M[9][0], 0.0f);
  // A negative fraction moves the colours back: the first colour goes from row 9 to row 6.
  EXPECT_EQ(PLIV_Rotate_Color_Map(cm, -0.25f), 3);
  EXPECT_FLOAT_EQ(cm->M[6][0], 0.0f);
  // Zero undoes the net shift and returns its size, here the 6 rows still outstanding.
  EXPECT_EQ(PLIV_Rotate_Color_Map(cm, 0.0f), 6);  // back home
  for (int r = 0; r < 10; ++r) EXPECT_FLOAT_EQ(cm->M[r][0], 0.1f * static_cast<float>(r));
  EXPECT_EQ(PLIV_Rotate_Color_Map(nullptr, 0.5f), 0);
  PLIV_Free_ColorMap(cm);
}

TEST(PlaneNodeRows, DirectRowsScansAndBisection) {
  std::vector<float> col(8, 1.0f);
  PLIV_DSET *d = PLIV_CreateDsetPointer("r.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 8);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
  PLIV_OVERLAYS p{};
  p.dset_link = d;
  // In ident each node equals its own row, which allows a direct answer. The entries of sparse
  // differ from their rows but ascend, as bisection requires.
  std::vector<int> ident = {0, 1, 2, 3, 4, 5, 6, 7}, sparse = {3, 7, 9};
  p.NodeDef = ident.data();
  p.N_NodeDef = 8;
  EXPECT_EQ(PLIV_GetNodeOverInd(&p, 5), 5);
  EXPECT_EQ(PLIV_GetNodeOverInd(&p, -1), -1);
  p.NodeDef = sparse.data();
  // The count must change along with the array, or a search would run past the three entries of
  // sparse.
  p.N_NodeDef = 3;
  // Both lookups must agree on a middle entry, the last entry, a gap (4 lies between 3 and 7) and
  // a node past the end.
  for (auto f : {PLIV_GetNodeOverInd, PLIV_GetSortedNodeOverInd}) {
    EXPECT_EQ(f(&p, 7), 1);
    EXPECT_EQ(f(&p, 9), 2);
    EXPECT_EQ(f(&p, 4), -1);
    EXPECT_EQ(f(&p, 20), -1);
  }
  PLIV_FreeDset(d);
}

TEST(ColourHexText, RoundsAndRotatesBuffers) {
  const float a[3] = {1, 0.5f, 0}, b[3] = {0, 0, 0};
  char buf[32];
  // 0.5 times 255 is 127.5, which rounds up to 128, hex 80; truncation would give 7F.
  EXPECT_STREQ(PLIV_RGB_to_hexstr(a, buf), "#FF8000");
  EXPECT_STREQ(PLIV_RGB_to_hexstr(b, nullptr), "#000000");
  EXPECT_STREQ(PLIV_RGB_to_hexstr(nullptr, buf), "");
  std::vector<char *> seen;
  // With no buffer passed, the text lands in one of ten internal buffers, so a returned pointer
  // keeps its text only until ten more such calls. The earlier null-buffer call has already
  // advanced the rotation, so the check doesn't depend on where it starts.
  for (int i = 0; i < 10; ++i) seen.push_back(PLIV_RGB_to_hexstr(a, nullptr));
  for (int i = 1; i < 10; ++i) EXPECT_NE(seen[i], seen[i - 1]);
  EXPECT_EQ(PLIV_RGB_to_hexstr(a, nullptr), seen[0]);  // ten buffers in rotation
}
