// Segment object records: allocation modes, identifier codes, node counts,
// release, creation, quadric hooks, and the markup group form.
#include "surface/objects/segment_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "runtime/ni_uniq.h"
#include "surface/objects/segment_object_markup.h"
#include "surface/tests/upcall_scope.h"

namespace {

// Copies the C string into a std::string and frees it, so hashes can be compared inside an
// expectation without a leak.
std::string hash_of(const char *text) {
  char *h = UNIQ_hashcode(text);
  std::string s = h;
  free(h);
  return s;
}

// One row of the allocation table. NodeBased is the mode asked for and mode the one the record
// ends up with. In counts, -1 means the node counts are not known yet and can still be set, while
// -2 means that the record has none.
struct AllocCase {
  const char *what;
  int N_n;
  const char *parent;
  int NodeBased;
  int mode;
  bool free_arrays, node_arrays, vector_arrays;
  int counts;
  bool warns;
};

TEST(SegmentObjects, AllocationModes) {
  // A request of -1 lets the allocation choose: vectors (1) with a parent, free segments (0)
  // without one. Asking for pairs without a parent falls back to free segments and is the one row
  // that warns. With a count of zero or less no arrays are made and the mode is 0, whatever was
  // asked.
  const AllocCase cases[] = {
      {"empty with parent", 0, "P", 2, 0, false, false, false, -1, false},
      {"empty, negative count", -3, nullptr, 0, 0, false, false, false, -1, false},
      {"free", 2, nullptr, 0, 0, true, false, false, -2, false},
      {"auto with parent: vectors", 2, "P", -1, 1, false, false, true, -1, false},
      {"auto without parent: free", 2, nullptr, -1, 0, true, false, false, -2, false},
      {"pairs without parent: warning, free", 2, nullptr, 2, 0, true, false, false, -2, true},
      {"pairs", 2, "P", 2, 2, false, true, false, -1, false},
      {"vectors", 2, "P", 1, 1, false, false, true, -1, false},
      {"free with parent surface", 2, "P", 0, 0, true, false, false, -2, false},
  };
  for (const AllocCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Stderr is captured for each row, so a warning that appears where none is expected fails as
    // well as one that is missing.
    testing::internal::CaptureStderr();
    PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(c.N_n, "L", 0, c.parent, c.NodeBased, LS_type, NOT_SET_type, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(SDO, nullptr);
    EXPECT_EQ(SDO->NodeBased, c.mode);
    // Free segments use n0 and n1, pairs use NodeID and NodeID1, and vectors use NodeID and n1.
    // NodeID and n1 are therefore each shared by two modes, while n0 and NodeID1 identify one.
    EXPECT_EQ(SDO->n0 != nullptr, c.free_arrays);
    EXPECT_EQ(SDO->NodeID1 != nullptr, c.node_arrays);
    EXPECT_EQ(SDO->NodeID != nullptr, c.node_arrays || c.vector_arrays);
    EXPECT_EQ(SDO->n1 != nullptr, c.free_arrays || c.vector_arrays);
    EXPECT_EQ(SDO->N_SegNodes, c.counts);
    EXPECT_EQ(SDO->N_AllNodes, c.counts);
    EXPECT_EQ(SDO->N_n, c.N_n);
    EXPECT_EQ(err.find("Bad combination! Parent_idcode_str is NULL and NodeBased = 2") != std::string::npos, c.warns)
        << err;
    // The parent is compared only for node-based records, whose node indices refer to it.
    if (c.node_arrays || c.vector_arrays) {
      EXPECT_STREQ(SDO->Parent_idcode_str, c.parent);
    }
    PLIV_free_SegmentDO(SDO);
  }
}

// With a parent, a mode other than 0, 1 and 2 has no arrays: the
// allocation is refused.
TEST(SegmentObjects, UnknownModeWithParentIsRefused) {
  // -1 is left out because it is the automatic choice. The values 3 and -2 lie on either side of
  // the accepted ones.
  for (int mode : {3, -2}) {
    testing::internal::CaptureStderr();
    PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(2, "L", 0, "P", mode, LS_type, NOT_SET_type, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SDO, nullptr) << mode;
    EXPECT_NE(err.find("Failed to allocate for SDO->n1 or SDO->n0\nHave NodeBased = " + std::to_string(mode)),
              std::string::npos)
        << err;
  }
}

TEST(SegmentObjects, DefaultsAndIdentifierCodes) {
  // The records a and b differ only in their segment count, and c has a label and a parent.
  // Together they show what goes into the identifier.
  PLIV_SegmentDO *a = PLIV_Alloc_SegmentDO(1, nullptr, 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  PLIV_SegmentDO *b = PLIV_Alloc_SegmentDO(3, nullptr, 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  PLIV_SegmentDO *c = PLIV_Alloc_SegmentDO(0, "b", 0, "P", 1, NBV_type, SO_type, "v");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(hash_of("NULL_NULL"), a->idcode_str);
  // The identifier is the hash of label and parent joined by an underscore, with "NULL" for a
  // missing part. The segment count is not part of it, so two unlabelled records without a parent
  // share one identifier.
  EXPECT_STREQ(a->idcode_str, b->idcode_str);
  EXPECT_EQ(hash_of("b_P"), c->idcode_str);
  EXPECT_EQ(a->Label, nullptr);
  // A variant that is not given becomes an empty string, while a missing label stays null. Code
  // that reads Label must therefore check it first.
  EXPECT_STREQ(a->DrawnDO_variant, "");
  EXPECT_STREQ(c->DrawnDO_variant, "v");
  EXPECT_FLOAT_EQ(a->LineWidth, 4.0f);
  const float col[4] = {1.0f, 0.3f, 1.0f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(a->LineCol[k], col[k]);
  EXPECT_EQ(a->Stipple, 0);
  EXPECT_EQ(a->StipFactor, 1);
  EXPECT_EQ(a->StipPattern, 0xAAAA);
  EXPECT_EQ(a->colv, nullptr);
  EXPECT_EQ(a->topobj, nullptr);
  PLIV_free_SegmentDO(a);
  PLIV_free_SegmentDO(b);
  PLIV_free_SegmentDO(c);
  // Releasing null is accepted and does nothing, so callers need no check of their own.
  PLIV_free_SegmentDO(nullptr);
}

TEST(SegmentObjects, NodeCounts) {
  PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(2, "g", 0, "P", 2, NBLS_type, SO_type, nullptr);
  ASSERT_NE(S, nullptr);
  S->NodeID[0] = 3;
  S->NodeID1[0] = 5;
  S->NodeID[1] = 5;
  S->NodeID1[1] = 7;
  // -1 asks for a count. The segments 3-5 and 5-7 name four nodes, but 5 is shared, so three
  // distinct ones remain.
  EXPECT_EQ(PLIV_Set_N_SegNodes_SegmentDO(S, -1), 3);
  S->NodeID[0] = 99;  // the stored count is not recounted
  EXPECT_EQ(PLIV_Set_N_SegNodes_SegmentDO(S, -1), 3);
  // A count that is not negative is stored as given, without looking at the node arrays.
  EXPECT_EQ(PLIV_Set_N_SegNodes_SegmentDO(S, 10), 10);
  EXPECT_EQ(PLIV_Set_N_SegNodes_SegmentDO(nullptr, 1), -2);

  // The graph point count comes through the viewer's lookup.
  testing::internal::CaptureStderr();
  // No lookup is installed at this point, so the point count cannot be found. The failure is
  // stored as -2, and the explicit 5 that follows can no longer replace it.
  EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(S, -1), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find dset for GLDO!"), std::string::npos);
  EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(S, 5), -2);  // -2 stays for good
  PLIV_free_SegmentDO(S);

  S = PLIV_Alloc_SegmentDO(2, "g", 0, "P", 2, NBLS_type, SO_type, nullptr);
  PLIV_UpcallScope upcalls;
  // The lookup receives the identifier of the parent and knows only "P". Getting 42 shows that
  // neither the label nor the record's own identifier was passed.
  upcalls.set(&PLIV_ObjectUpcalls::segment_graph_points, [](const char *id) { return std::strcmp(id, "P") == 0 ? 42 : -1; });
  EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(S, -1), 42);
  upcalls.set(&PLIV_ObjectUpcalls::segment_graph_points, [](const char *) { return -2; });
  // The lookup would now answer -2, but the stored 42 is returned without asking again. Seeing the
  // new answer takes a fresh record, made below.
  EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(S, -1), 42);
  PLIV_free_SegmentDO(S);
  S = PLIV_Alloc_SegmentDO(2, "g", 0, "P", 2, NBLS_type, SO_type, nullptr);
  EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(S, -1), -2);  // dataset without point-index column
  PLIV_free_SegmentDO(S);

  PLIV_SegmentDO *F = PLIV_Alloc_SegmentDO(2, "f", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  // Free segments have no nodes, so their counts start at -2 and stay there for a request to count
  // (-1), for zero and for a plain value.
  for (int n : {-1, 0, 7}) {
    EXPECT_EQ(PLIV_Set_N_SegNodes_SegmentDO(F, n), -2);
    EXPECT_EQ(PLIV_Set_N_AllNodes_SegmentDO(F, n), -2);
  }
  PLIV_free_SegmentDO(F);
}

TEST(SegmentObjects, GraphLinkColoursAreNotReleased) {
  static float graph_colours[8] = {0};  // held by the viewer, not by the record
  PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(2, "g", 0, "G", 2, NBLS_type, GRAPH_LINK_type, nullptr);
  ASSERT_NE(S, nullptr);
  // The parent type GRAPH_LINK_type sets this record apart. In sample() below the colours come
  // from malloc and are left for the record to release, because its parent is of another type.
  S->colv = graph_colours;
  PLIV_free_SegmentDO(S);  // would abort on freeing a static array
  SUCCEED();
}

TEST(SegmentObjects, CreationCopiesArraysAndSetsItsColour) {
  const float n0[6] = {0, 0, 0, 1, 1, 1};
  const float n1[6] = {1, 2, 3, 4, 5, 6};
  const float thick[2] = {2.5f, 3.5f};
  // The second argument selects the kind: 0 gives LS_type here, and 1 gives OLS_type in the call
  // further down. The fourth becomes Stipple. The identifier is taken as given and not hashed.
  PLIV_SegmentDO *S = PLIV_CreateSegmentDO(2, 0, 0, 1, "c", "MYID", 7.0f, nullptr, NOT_SET_type, nullptr, nullptr,
                                           nullptr, nullptr, n0, n1, nullptr, thick);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, LS_type);
  EXPECT_STREQ(S->idcode_str, "MYID");
  EXPECT_EQ(S->Stipple, 1);
  EXPECT_FLOAT_EQ(S->LineWidth, 7.0f);
  // With no colour given, creation sets its own default, which differs from the 1, 0.3, 1, 1 that
  // a plain allocation leaves in the record.
  const float col[4] = {0.4f, 0.8f, 0.1f, 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(S->LineCol[k], col[k]);
  ASSERT_TRUE(S->n0 && S->n1 && S->thickv);
  // The record holds its own copy, so releasing it does not touch the caller's arrays.
  EXPECT_NE(S->n0, n0);
  EXPECT_EQ(0, std::memcmp(S->n1, n1, sizeof n1));
  EXPECT_FLOAT_EQ(S->thickv[1], 3.5f);
  EXPECT_EQ(S->colv, nullptr);
  PLIV_free_SegmentDO(S);

  const float red[4] = {1, 0, 0, 1};
  S = PLIV_CreateSegmentDO(1, 1, 0, 0, nullptr, nullptr, 1.0f, nullptr, NOT_SET_type, nullptr, red, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, OLS_type);
  // A plain allocation of one free segment makes n0 and n1, but creation leaves null what it was
  // not given. Code that walks a created record has to check the arrays first.
  EXPECT_EQ(S->n0, nullptr);  // arrays not given stay null
  EXPECT_FLOAT_EQ(S->LineCol[0], 1.0f);
  EXPECT_FLOAT_EQ(S->LineCol[1], 0.0f);
  PLIV_free_SegmentDO(S);
}

// The hooks below are lambdas without captures, so what they count and hand out has to live
// outside the test.
int quadrics_alive = 0;
// Only the address is used: it stands for a quadric and is not read.
int quadric_token;

TEST(SegmentObjects, QuadricsGoThroughTheViewerHook) {
  PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(1, "o", 1, nullptr, 0, OLS_type, NOT_SET_type, nullptr);
  // No hook is installed yet, so the record gets no quadric and still counts as oriented through
  // its kind, OLS_type.
  EXPECT_EQ(S->topobj, nullptr);  // headless: nothing is made
  EXPECT_TRUE(PLIV_SDO_is_oriented(S));
  PLIV_free_SegmentDO(S);

  PLIV_UpcallScope upcalls;
  upcalls.edit([](PLIV_ObjectUpcalls &u) {
    u.quadric.new_quadric = []() -> void * {
      ++quadrics_alive;
      return &quadric_token;
    };
    u.quadric.delete_quadric = [](void *q) {
      EXPECT_EQ(q, &quadric_token);
      --quadrics_alive;
    };
  });
  // The reverse of the case above: the kind is the plain LS_type, and the record counts as
  // oriented because it holds a quadric.
  S = PLIV_Alloc_SegmentDO(1, "o", 1, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  EXPECT_EQ(S->topobj, &quadric_token);
  EXPECT_EQ(quadrics_alive, 1);
  EXPECT_TRUE(PLIV_SDO_is_oriented(S));
  PLIV_free_SegmentDO(S);
  // The release handed the quadric back through the delete hook. The hook also checks that it
  // receives the same pointer that was given out.
  EXPECT_EQ(quadrics_alive, 0);
}

TEST(SegmentObjects, SurfaceRange) {
  // Without a surface the range is the default box, -20 to 20 on each axis.
  float *r = PLIV_SDO_XYZ_Range(nullptr, nullptr);
  const float dflt[6] = {-20, 20, -20, 20, -20, 20};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r[k], dflt[k]);
  PLIV_SurfaceObject SO;
  // The surface lives on the stack and is zeroed, then given only the two arrays the range reads.
  // It owns nothing, so nothing has to be released.
  std::memset(&SO, 0, sizeof SO);
  const float mn[3] = {-1, -2, -3}, mx[3] = {4, 5, 6};
  std::memcpy(SO.MinDims, mn, sizeof mn);
  std::memcpy(SO.MaxDims, mx, sizeof mx);
  float buf[6];
  // When the caller passes a buffer, the result is written there and the same pointer comes back.
  EXPECT_EQ(PLIV_SDO_XYZ_Range(&SO, buf), buf);
  // The order is minimum then maximum for each axis in turn, not three minima followed by three
  // maxima.
  const float want[6] = {-1, 4, -2, 5, -3, 6};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(buf[k], want[k]);
  // Ten results in a row stay valid.
  float *first = PLIV_SDO_XYZ_Range(nullptr, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_NE(PLIV_SDO_XYZ_Range(&SO, nullptr), first);
  EXPECT_FLOAT_EQ(first[0], -20.0f);
}

// ----- markup form

PLIV_SegmentDO *sample(int mode, int oriented, const char *label) {
  // The node-based modes need a parent. Without one, the allocation would turn pairs into free
  // segments and the sample would not have the mode asked for.
  const char *parent = mode ? "PARENT_ID" : nullptr;
  const int kind = mode == 2   ? (oriented ? NBOLS_type : NBLS_type)
                   : mode == 1 ? (oriented ? ONBV_type : NBV_type)
                               : (oriented ? OLS_type : LS_type);
  PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(3, label, oriented, parent, mode, kind, mode ? SO_type : NOT_SET_type,
                                           mode == 1 ? "ball" : nullptr);
  for (int i = 0; i < 3; ++i) {
    // Only the arrays that the mode allocated are filled. NodeID gets 1, 11, 21 and NodeID1 gets
    // 2, 12, 22, so swapped arrays or rows would show.
    if (S->NodeID) S->NodeID[i] = 10 * i + 1;
    if (S->NodeID1) S->NodeID1[i] = 10 * i + 2;
    for (int k = 0; k < 3; ++k) {
      // The formulas give each array its own values, negative ones included: for i = 1 and k = 2,
      // n0 is 0.5 - 2 = -1.5 and n1 is 2.5 + 1 = 3.5.
      if (S->n0) S->n0[3 * i + k] = 0.5f * i - k;
      if (S->n1) S->n1[3 * i + k] = 1.25f * k + i;
    }
  }
  // Four colour values for each of the three segments. The array comes from malloc because
  // releasing the record frees it.
  S->colv = static_cast<float *>(malloc(12 * sizeof(float)));
  // Values such as 1/12 have no short decimal form, so the text round trip really loses digits and
  // needs the tolerance.
  for (int j = 0; j < 12; ++j) S->colv[j] = j / 12.0f;
  S->thickv = static_cast<float *>(malloc(3 * sizeof(float)));
  for (int i = 0; i < 3; ++i) S->thickv[i] = 1.5f + i;
  S->LineWidth = 2.123456f;
  S->LineCol[2] = 0.654321f;
  S->Stipple = 1;
  return S;
}

// Equal arrays; floats that went through markup text keep 6 significant digits.
template <typename T>
void expect_same_array(const T *a, const T *b, int n, const char *name, bool via_text) {
  SCOPED_TRACE(name);
  // Both arrays must be present or both absent. A failed check here ends only this helper, and the
  // calling test goes on.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  for (int i = 0; i < n; ++i) {
    // The tolerance grows with the value: for 3.5 it is 4.5e-6. For the node indices used here it
    // stays far below 1, so they must still match exactly.
    if (via_text)
      EXPECT_NEAR(a[i], b[i], 1e-6 * (1 + std::fabs(a[i]))) << i;
    else
      EXPECT_EQ(a[i], b[i]) << i;
  }
}

TEST(SegmentObjectMarkup, RoundTripKeepsTheRecord) {
  struct Case {
    int mode, oriented;
    const char *label;
  } cases[] = {{0, 0, "free.seg"}, {0, 1, nullptr}, {1, 0, "vectors"}, {1, 1, "v2"}, {2, 0, "pairs"}, {2, 1, "p2"}};
  // Each of the six records makes the trip twice, once straight from the group and once through
  // markup text, so a failure shows which half lost something.
  for (const Case &c : cases)
    for (bool via_text : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " oriented " << c.oriented << " text " << via_text);
      PLIV_SegmentDO *S = sample(c.mode, c.oriented, c.label);
      NI_group *ngr = PLIV_SDO2niSDO(S);
      ASSERT_NE(ngr, nullptr);
      EXPECT_STREQ(ngr->name, "Segment_DO");
      // A missing label is written as "~" and read back as null, which keeps it distinct from an
      // empty label.
      EXPECT_STREQ(NI_get_attribute(ngr, "Label"), c.label ? c.label : "~");
      EXPECT_STREQ(NI_get_attribute(ngr, "oriented"), c.oriented ? "1" : "0");
      PLIV_SegmentDO *B = nullptr;
      if (via_text) {  // the group travels as markup text
        char *text = NI_write_element_tostring(ngr);
        ASSERT_NE(text, nullptr);
        void *arrived = NI_read_element_fromstring(text);
        free(text);
        ASSERT_EQ(NI_element_type(arrived), NI_GROUP_TYPE);
        B = PLIV_niSDO2SDO(static_cast<NI_group *>(arrived));
        // The group that was read is released before B is examined, so B must hold its own copies
        // of strings and arrays and no pointers into the group.
        NI_free_element(arrived);
      } else {
        B = PLIV_niSDO2SDO(ngr);
      }
      ASSERT_NE(B, nullptr);
      EXPECT_STREQ(B->idcode_str, S->idcode_str);
      if (c.label)
        EXPECT_STREQ(B->Label, c.label);
      else
        EXPECT_EQ(B->Label, nullptr);
      if (S->Parent_idcode_str)
        EXPECT_STREQ(B->Parent_idcode_str, S->Parent_idcode_str);
      else
        EXPECT_EQ(B->Parent_idcode_str, nullptr);
      EXPECT_STREQ(B->DrawnDO_variant, S->DrawnDO_variant);
      EXPECT_EQ(B->do_type, S->do_type);
      EXPECT_EQ(B->Parent_do_type, S->Parent_do_type);
      EXPECT_EQ(B->NodeBased, S->NodeBased);
      EXPECT_EQ(B->N_n, S->N_n);
      EXPECT_EQ(B->Stipple, S->Stipple);
      EXPECT_EQ(PLIV_SDO_is_oriented(B), c.oriented != 0);
      EXPECT_NEAR(B->LineWidth, S->LineWidth, 1e-6);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(B->LineCol[k], S->LineCol[k], 1e-6);
      // The lengths follow from three segments: one node index or thickness each, three
      // coordinates and four colour values.
      expect_same_array(S->NodeID, B->NodeID, 3, "NodeID", via_text);
      expect_same_array(S->NodeID1, B->NodeID1, 3, "NodeID1", via_text);
      expect_same_array(S->n0, B->n0, 9, "n0", via_text);
      expect_same_array(S->n1, B->n1, 9, "n1", via_text);
      expect_same_array(S->colv, B->colv, 12, "colv", via_text);
      expect_same_array(S->thickv, B->thickv, 3, "thickv", via_text);
      NI_free_element(ngr);
      PLIV_free_SegmentDO(S);
      PLIV_free_SegmentDO(B);
    }
}

// Attributes are given as text, numbers included. The caller releases the group, together with the
// elements added to it later.
NI_group *group(std::initializer_list<std::pair<const char *, const char *>> attrs, const char *name = "Segment_DO") {
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, name);
  for (const auto &a : attrs) NI_set_attribute(ngr, a.first, a.second);
  return ngr;
}

// Adds one float column holding 0, 1, 2 and so on, where rows counts single values and not
// segments: two segments need 6. The local vector ends with the call, so the column has to keep
// its own copy.
void add_floats(NI_group *ngr, const char *name, int rows) {
  NI_element *nel = NI_new_data_element(name, rows);
  std::vector<float> v(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i);
  NI_add_column(nel, NI_FLOAT, v.data());
  NI_add_to_group(ngr, nel);
}

void add_ints(NI_group *ngr, const char *name, std::vector<int> v) {
  NI_element *nel = NI_new_data_element(name, static_cast<int>(v.size()));
  NI_add_column(nel, NI_INT, v.data());
  NI_add_to_group(ngr, nel);
}

TEST(SegmentObjectMarkup, DefaultsOfAbsentAttributes) {
  NI_group *ngr = group({{"N_n", "2"}, {"LineCol", "0.5 0.25"}});
  add_floats(ngr, "n0", 9);  // more rows than two segments need: all are kept
  add_floats(ngr, "n1", 6);
  PLIV_SegmentDO *S = PLIV_niSDO2SDO(ngr);
  ASSERT_NE(S, nullptr);
  // With neither a mode nor a parent, the record is read as free segments.
  EXPECT_EQ(S->NodeBased, 0);
  // Absent attributes do not fall back on the allocation defaults: the width is 0 and not 4, and
  // the two colour values that were left out become 0.
  EXPECT_FLOAT_EQ(S->LineWidth, 0.0f);
  const float col[4] = {0.5f, 0.25f, 0, 0};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(S->LineCol[k], col[k]);
  // Two segments need 6 values in n0, and the last of the 9 given is still there.
  EXPECT_FLOAT_EQ(S->n0[8], 8.0f);
  EXPECT_EQ(S->do_type, 0);
  EXPECT_EQ(S->Parent_do_type, -1);
  EXPECT_EQ(S->Label, nullptr);
  PLIV_free_SegmentDO(S);
  NI_free_element(ngr);

  // No NodeBased but a parent: node-based vectors; "~x" is a text, not an absence.
  ngr = group({{"N_n", "1"}, {"Parent_idcode_str", "SURF"}, {"Label", "~x"}});
  add_ints(ngr, "NodeID", {4});
  add_floats(ngr, "n1", 3);
  S = PLIV_niSDO2SDO(ngr);
  ASSERT_NE(S, nullptr);
  // The mode is chosen as for a request of -1 in the allocation: a parent without a stated mode
  // gives vectors, which need NodeID and n1.
  EXPECT_EQ(S->NodeBased, 1);
  // Only a lone "~" stands for a missing label. A text that merely begins with it is kept
  // unchanged.
  EXPECT_STREQ(S->Label, "~x");
  EXPECT_EQ(S->NodeID[0], 4);
  PLIV_free_SegmentDO(S);
  NI_free_element(ngr);
}

TEST(SegmentObjectMarkup, RefusesBadGroups) {
  struct Case {
    const char *what;
    NI_group *ngr;
    const char *message;
  };
  NI_group *other = group({}, "Mask");
  // Three segments need 9 coordinates, so 8 are one short. The n1 element is complete, which
  // leaves n0 as the only reason to refuse.
  NI_group *short_n0 = group({{"N_n", "3"}});
  add_floats(short_n0, "n0", 8);
  add_floats(short_n0, "n1", 9);
  NI_group *short_colv = group({{"N_n", "1"}});
  add_floats(short_colv, "n0", 3);
  add_floats(short_colv, "n1", 3);
  // One segment needs four colour values. The three given here would be enough for a coordinate
  // array but not for colv.
  add_floats(short_colv, "colv", 3);
  NI_group *missing = group({{"N_n", "2"}, {"NodeBased", "2"}, {"Parent_idcode_str", "S"}});
  add_ints(missing, "NodeID", {1, 2});
  NI_group *wrong_type = group({{"N_n", "1"}, {"NodeBased", "2"}, {"Parent_idcode_str", "S"}});
  // Node indices must arrive as ints. The float column is refused even though its single value, 0,
  // would convert without loss.
  add_floats(wrong_type, "NodeID", 1);
  add_ints(wrong_type, "NodeID1", {1});
  NI_group *negative = group({{"N_n", "2"}, {"NodeBased", "2"}, {"Parent_idcode_str", "S"}});
  // The bad index is the second one, so the check has to go through the whole array and not just
  // its first value.
  add_ints(negative, "NodeID", {1, -4});
  add_ints(negative, "NodeID1", {1, 2});
  const Case cases[] = {
      {"another group", other, "ZARL object not SDO"},
      {"short n0", short_n0, "Element n0 of group Segment_DO holds 8 values, fewer than the 9"},
      {"short colv", short_colv, "Element colv of group Segment_DO holds 3 values, fewer than the 4"},
      {"missing NodeID1", missing, "lacks its element NodeID1"},
      {"float node indices", wrong_type, "Element NodeID of group Segment_DO must hold one int column"},
      {"negative node", negative, "negative node index -4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // A refusal returns null and leaves the group with the caller, which is why the loop can still
    // release it afterwards.
    EXPECT_EQ(PLIV_niSDO2SDO(c.ngr), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    NI_free_element(c.ngr);
  }
  // Null in gives null out in both directions, without a group or record being made.
  EXPECT_EQ(PLIV_niSDO2SDO(nullptr), nullptr);
  EXPECT_EQ(PLIV_SDO2niSDO(nullptr), nullptr);
}

}  // namespace
