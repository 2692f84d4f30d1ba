// Finding, placing and applying the visual transforms of a surface's chain;
// coordinates checked against numpy.

#include "viewer/view/visual_transform_chain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// A chain that frees its data, as a surface's holder does.
struct Chain {
  DList dl;
  Chain() { dlist_init(&dl, PLIV_FreeVisXdatum); }
  ~Chain() { dlist_destroy(&dl); }
  std::string labels() const {
    std::string s;
    for (DListElmt *el = dl.head; el; el = el->next) s += std::string(static_cast<PLIV_VisXdatum *>(el->data)->label) + ",";
    return s;
  }
};

struct Placement {
  std::vector<const char *> existing;  // made in order with add 1, no reference
  const char *label;
  int add;
  const char *ref;
  const char *order;  // labels after the fetch
};

TEST(VisXChain, FetchPlacesNewTransformsAndKeepsExistingOnes) {
  const Placement cases[] = {
      {{"Prying"}, "CoordBias", -1, "Prying", "CoordBias,Prying,"},
      {{"CoordBias"}, "Prying", 1, "CoordBias", "CoordBias,Prying,"},
      {{}, "CoordBias", -1, "Prying", "CoordBias,"},
      {{"A", "B", "C"}, "X", 1, "A", "A,X,B,C,"},
      {{"A", "B", "C"}, "X", -1, "C", "A,B,X,C,"},
      {{"A", "B"}, "X", -1, "Missing", "X,A,B,"},
      {{"A", "B"}, "X", 1, nullptr, "A,B,X,"},
      {{"A", "B"}, "A", 1, "B", "A,B,"},  // existing: returned, not moved
      {{"A", "B"}, "X", 0, nullptr, "A,B,"},
      {{}, "X", 5, nullptr, "X,"},  // an empty chain takes any add but 0
  };
  for (const Placement &c : cases) {
    Chain ch;
    for (const char *l : c.existing) ASSERT_NE(PLIV_Fetch_VisX_Datum(l, &ch.dl, 1, nullptr), nullptr);
    const PLIV_VisXdatum *before = nullptr;
    if (DListElmt *el = PLIV_Fetch_VisX_Element(c.label, &ch.dl)) before = static_cast<PLIV_VisXdatum *>(el->data);
    PLIV_VisXdatum *xd = PLIV_Fetch_VisX_Datum(c.label, &ch.dl, c.add, c.ref);
    EXPECT_EQ(ch.labels(), c.order) << c.label << " add " << c.add;
    if (c.add == 0 && !before) {
      EXPECT_EQ(xd, nullptr);
    } else {
      ASSERT_NE(xd, nullptr);
      EXPECT_STREQ(xd->label, c.label);
      if (before) EXPECT_EQ(xd, before);
      else EXPECT_EQ(xd->XformType, PLIV_XF_IDENTITY);
    }
  }
}

TEST(VisXChain, FetchRefusesBadArgumentsAndTruncatesLongLabels) {
  Chain ch;
  EXPECT_EQ(PLIV_Fetch_VisX_Datum(nullptr, &ch.dl, 1, nullptr), nullptr);
  EXPECT_EQ(PLIV_Fetch_VisX_Datum("A", nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(PLIV_Fetch_VisX_Element(nullptr, &ch.dl), nullptr);
  // On a non-empty chain an add other than -1, 0, 1 makes nothing (and leaks nothing).
  ASSERT_NE(PLIV_Fetch_VisX_Datum("A", &ch.dl, 1, nullptr), nullptr);
  EXPECT_EQ(PLIV_Fetch_VisX_Datum("B", &ch.dl, 2, nullptr), nullptr);
  EXPECT_EQ(ch.labels(), "A,");

  const std::string longlabel(70, 'q');
  PLIV_VisXdatum *xd = PLIV_Fetch_VisX_Datum(longlabel.c_str(), &ch.dl, 1, nullptr);
  ASSERT_NE(xd, nullptr);
  EXPECT_EQ(std::string(xd->label), longlabel.substr(0, 63));
}

// Points through an affine matrix then a translation then a displacement
// (forward), and the same undone, in double precision.
const char *kChainOracle = R"(
import sys, numpy as np
A = np.array([float(x) for x in sys.argv[1].split()]).reshape(4, 4)
t = np.array([float(x) for x in sys.argv[2].split()])
p = np.array([float(x) for x in sys.argv[3].split()]).reshape(-1, 3)
d = np.array([float(x) for x in sys.argv[4].split()]).reshape(-1, 3)
fw = (A[:3, :3] @ p.T).T + A[:3, 3] + t + d
Ai = np.linalg.inv(A)
bw = (Ai[:3, :3] @ (p - t - d).T).T + Ai[:3, 3]
print(*fw.ravel(), *bw.ravel())
)";

std::string words(const double *v, int n) {
  std::string s;
  char buf[40];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%.17g ", v[i]);
    s += buf;
  }
  return s;
}

TEST(VisXChain, ForwardAndInverseAgreeWithNumpy) {
  // A rotation by 30 degrees about z with a scale and a shift; single-precision
  // values so that the library's float matrix is the same one numpy sees.
  const double A[16] = {0.8660254f * 1.5f, -0.5f * 1.5f, 0, 4,
                        0.5f * 1.5f, 0.8660254f * 1.5f, 0, -2,
                        0, 0, 0.75, 1.5,
                        0, 0, 0, 1};
  const double t[3] = {10, -20, 30.5};
  const std::vector<float> pts = {1, 2, 3, -4.5f, 0.25f, 7, 100, -50, 0.125f};
  std::vector<float> disp = {0.5f, 0, -1, 0, 2, 0, -3, 0.25f, 1};

  Chain ch;
  PLIV_VisXdatum *aff = PLIV_Fetch_VisX_Datum("Arrange_At_Load", &ch.dl, 1, nullptr);
  PLIV_VisXdatum *sh = PLIV_Fetch_VisX_Datum("CoordBias", &ch.dl, 1, nullptr);
  PLIV_VisXdatum *dd = PLIV_Fetch_VisX_Datum("Prying", &ch.dl, 1, "CoordBias");
  ASSERT_TRUE(aff && sh && dd);
  aff->XformType = PLIV_XF_AFFINE;
  std::memcpy(aff->Xform, A, sizeof A);
  sh->XformType = PLIV_XF_TRANSLATION;
  for (int k = 0; k < 3; ++k) sh->Xform[k][3] = t[k];
  dd->XformType = PLIV_XF_DISPLACEMENT;
  dd->dxyz = static_cast<float *>(std::malloc(disp.size() * sizeof(float)));
  std::memcpy(dd->dxyz, disp.data(), disp.size() * sizeof(float));

  std::vector<double> pd(pts.begin(), pts.end()), dv(disp.begin(), disp.end());
  auto r = ornu_test::run_python(kChainOracle, {words(A, 16), words(t, 3), words(pd.data(), 9), words(dv.data(), 9)});
  ASSERT_TRUE(r.ok());
  const auto want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 18u);

  std::vector<float> fw = pts, bw = pts;
  ASSERT_TRUE(PLIV_Apply_VisX_Chain(fw.data(), 3, &ch.dl, 0));
  ASSERT_TRUE(PLIV_Apply_VisX_Chain(bw.data(), 3, &ch.dl, 1));
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(fw[i], want[i], 1e-4) << "forward " << i;
    EXPECT_NEAR(bw[i], want[9 + i], 1e-4) << "inverse " << i;
  }
  // Undoing the forward result gives the points back.
  ASSERT_TRUE(PLIV_Apply_VisX_Chain(fw.data(), 3, &ch.dl, 1));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(fw[i], pts[i], 1e-4) << i;
}

TEST(VisXChain, ApplyStopsAtBadTransformsAndRefusesMissingInput) {
  float p[3] = {1, 2, 3};
  Chain empty;
  EXPECT_FALSE(PLIV_Apply_VisX_Chain(p, 1, &empty.dl, 0));
  EXPECT_FALSE(PLIV_Apply_VisX_Chain(p, 1, nullptr, 0));
  EXPECT_FALSE(PLIV_Apply_VisX_Chain(nullptr, 1, &empty.dl, 0));

  Chain ch;
  PLIV_VisXdatum *sh = PLIV_Fetch_VisX_Datum("shift", &ch.dl, 1, nullptr);
  PLIV_VisXdatum *dd = PLIV_Fetch_VisX_Datum("disp", &ch.dl, 1, nullptr);
  ASSERT_TRUE(sh && dd);
  sh->XformType = PLIV_XF_TRANSLATION;
  sh->Xform[0][3] = 5;
  EXPECT_TRUE(PLIV_Apply_VisX_Chain(p, 1, &ch.dl, 0));  // the new datum is an identity
  EXPECT_EQ(p[0], 6.0f);
  dd->XformType = PLIV_XF_DISPLACEMENT;  // no offsets
  EXPECT_FALSE(PLIV_Apply_VisX_Chain(p, 1, &ch.dl, 0));
  EXPECT_EQ(p[0], 11.0f);  // shifted before stopping
  dd->XformType = 7;
  EXPECT_FALSE(PLIV_Apply_VisX_Chain(p, 1, &ch.dl, 0));
  EXPECT_EQ(p[0], 16.0f);
  dd->XformType = PLIV_XF_IDENTITY;
  EXPECT_TRUE(PLIV_Apply_VisX_Chain(p, 1, &ch.dl, 1));
  EXPECT_EQ(p[0], 11.0f);
  EXPECT_EQ(p[1], 2.0f);
}

}  // namespace
