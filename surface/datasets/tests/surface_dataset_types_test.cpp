// Dataset and column type tables: every code maps to its stored name and
// back, bad codes get the fall-back names, and the datum table.
#include "surface/datasets/surface_dataset_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_markup.h"
#include "tests/support/trace_ring.h"

namespace {

// One row of an expected table, pairing a code with its exact stored spelling. The round-trip test
// reads it both ways, so neither a code nor a name may appear twice: a repeated name would have to
// map back to two codes.
struct NamedCode {
  int code;
  const char *name;
};

// Codes run without a gap from -1 to 24, so -2 and 25 are the nearest values outside and are used
// as bad codes below. Adding a type with code 25 means adding a row here and moving that bad code
// up.
const NamedCode kDsetTypes[] = {
    {-1, "Error_Dset_Type"},
    {0, "Dset_Type_Undefined"},
    {1, "Node_Bucket"},
    {2, "Voxel_Bucket"},
    {3, "ORNU_3D_dataset"},
    {4, "Node_ROI"},
    {5, "Node_RGB"},
    {6, "Node_RGBb"},
    {7, "Node_RGBA"},
    {8, "Node_RGBAb"},
    {9, "Node_Label"},
    {10, "Node_XYZ"},
    {11, "NewNode_XYZ"},
    {12, "Node_Convexity"},
    {13, "NewMesh_IJK"},
    {14, "Mesh_IJK"},
    {15, "PrepNewSurface"},
    {16, "Viewer_Visual_Setting"},
    {17, "SurfaceVolumeParent"},
    {18, "SurfaceObject"},
    {19, "EngineInstruction"},
    {20, "SegmentObject"},
    {21, "LabelTableObject"},
    {22, "Graph_Bucket"},
    {23, "Tract_Bucket"},
    {24, "CIFTI_Bucket"},
};

// The datum is the value PLIV_ColType2TypeCast must return. A negative datum also tells the test
// to expect an error message for that code.
struct ColType {
  int code;
  const char *name;
  int datum;
};

// Only the first two rows, -1 and 0, have a name but no datum. The highest code, 35, also appears
// in the expected error texts, so a new column type changes this table, those texts and the bad
// code 36.
const ColType kColTypes[] = {
    {-1, "Error_Col_Type", -1},
    {0, "Col_Type_Undefined", -1},
    {1, "Generic_Int", 2},
    {2, "Node_Index", 2},
    {3, "Node_Index_Label", 2},
    {4, "Node_String_Label", 8},
    {5, "GNode_Group", 2},
    {6, "Generic_Float", 3},
    {7, "Convexity", 3},
    {8, "X_coord", 3},
    {9, "Y_coord", 3},
    {10, "Z_coord", 3},
    {11, "XYZ_triplets", 3},
    {12, "R_col", 3},
    {13, "G_col", 3},
    {14, "B_col", 3},
    {15, "A_col", 3},
    {16, "Generic_Byte", 0},
    {17, "Rb_col", 0},
    {18, "Gb_col", 0},
    {19, "Bb_col", 0},
    {20, "Ab_col", 0},
    {21, "Generic_String", 8},
    {22, "Generic_Short", 1},
    {23, "Generic_Double", 4},
    {24, "Generic_Complex", 5},
    {25, "Cross_Corr_Coeff", 3},
    {26, "Z_score", 3},
    {27, "VFR", 3},
    {28, "Phase", 3},
    {29, "Area", 3},
    {30, "Volume", 3},
    {31, "Thickness", 3},
    {32, "GNode_Index", 2},
    {33, "Edge_P1_Index", 2},
    {34, "Edge_P2_Index", 2},
    {35, "MD_Node_Index", 2},
};

TEST(DsetTypes, TableRoundTrips) {
  for (const auto &t : kDsetTypes) {
    EXPECT_STREQ(PLIV_Dset_Type_Name(t.code), t.name) << t.code;
    EXPECT_EQ(PLIV_Dset_Type(t.name), t.code) << t.name;
  }
}

TEST(DsetTypes, NameLookupsAndMarkupReleaseAreTraced) {
  // The trace text is searched for each function's name. Releasing a null object is enough here,
  // since only the entry in the trace matters and not the work done.
  const std::string ring = ornu_test::traced_lines([] {
    PLIV_Dset_Type_Name(PLIV_NODE_BUCKET);
    PLIV_Col_Type_Name(PLIV_NODE_FLOAT);
    PLIV_FreeOrnuSurfaceObject(nullptr);
  });
  for (const char *name : {"PLIV_Dset_Type_Name", "PLIV_Col_Type_Name", "PLIV_FreeOrnuSurfaceObject"})
    EXPECT_NE(ring.find(name), std::string::npos) << name << "\n" << ring;
}

TEST(DsetTypes, BadCodesAndNames) {
  // -2 and 25 check both edges of the table, the larger values check codes far outside it.
  for (int bad : {-2, 25, 1000, -1000}) EXPECT_STREQ(PLIV_Dset_Type_Name(bad), "Cowabonga-gothdo");
  // Lookup is case-sensitive: this differs from the stored "Node_Bucket" in case alone and still
  // gives -1.
  EXPECT_EQ(PLIV_Dset_Type("node_bucket"), -1);
  EXPECT_EQ(PLIV_Dset_Type("Cowabonga"), -1);
  // The fall-back name does not lead back to the bad code that produced it. It gives -1, the same
  // answer as the real entry "Error_Dset_Type", so -1 alone does not tell the two apart.
  EXPECT_EQ(PLIV_Dset_Type("Cowabonga-gothdo"), -1);
  EXPECT_EQ(PLIV_Dset_Type(""), -1);
  testing::internal::CaptureStderr();
  // A null name gives 0, the undefined type, where an unknown name gives -1. The message on stderr
  // is what sets it apart from a lookup of "Dset_Type_Undefined".
  EXPECT_EQ(PLIV_Dset_Type(nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null Name"), std::string::npos);
}

TEST(ColTypes, TableNamesAndDatums) {
  std::set<std::string> names;
  for (const auto &t : kColTypes) {
    EXPECT_STREQ(PLIV_Col_Type_Name(t.code), t.name) << t.code;
    names.insert(PLIV_Col_Type_Name(t.code));
    // Capturing per row lets the whole output be compared, so an extra message on a good code
    // fails too.
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ColType2TypeCast(t.code), t.datum) << t.code;
    const std::string err = testing::internal::GetCapturedStderr();
    // Code 0 passes the name lookup but is refused here, with "Bad column type 0 (Max allowed
    // 35)".
    if (t.datum < 0)
      EXPECT_EQ(err, "Error PLIV_ColType2TypeCast: Bad column type " + std::to_string(t.code) + " (Max allowed 35)\n");
    else
      EXPECT_EQ(err, "");
  }
  EXPECT_EQ(names.size(), std::size(kColTypes));  // a name maps back to one code
}

TEST(ColTypes, BadCodes) {
  // 36 is the first code past the table. Name and datum lookups fail differently: the name gets a
  // fall-back text, the datum gets -1 and a message.
  for (int bad : {-2, 36, 1000, -1000}) {
    EXPECT_STREQ(PLIV_Col_Type_Name(bad), "Cowabonga-Jo");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_ColType2TypeCast(bad), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(Max allowed 35)"), std::string::npos);
  }
}

TEST(ColTypes, RoleSets) {
  // Holding integers does not make a column an index column: 3, 32 and 35 have the same datum as
  // 2, 33 and 34 but must give false. The sweep goes one past the last code.
  for (int tp = -1; tp <= 36; ++tp) EXPECT_EQ(PLIV_IsIndexColType(tp), tp == 2 || tp == 33 || tp == 34) << tp;
  // The array index is the expected position, so 32 must give 0 and 14 must give 8. Reordering
  // these entries changes what is tested.
  const int order[] = {32, 8, 9, 10, 4, 5, 12, 13, 14};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(PLIV_NodeListColTypePosition(order[k]), k);
  EXPECT_EQ(PLIV_NodeListColTypePosition(6), -1);
  // 25 and 26 are in the set and their neighbour 27 is not, though all three are float columns.
  EXPECT_TRUE(PLIV_IsStatColType(25));
  EXPECT_TRUE(PLIV_IsStatColType(26));
  EXPECT_FALSE(PLIV_IsStatColType(27));
}

}  // namespace
