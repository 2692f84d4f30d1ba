/*
 * Gives a tract object a colour plane at each of three levels: bundle, tract and point. A fill
 * function per level walks the network and collects entry numbers and colours, which are then
 * turned into an overlay of the object. The last plane made becomes the controller's current one
 * if it has none. The work is reached through an object upcall, which has to be installed first.
 */
#include "viewer/wiring/tract_default_planes.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/dataset_names.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/overlay_planes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"
#include "surface/tracts/tract_records.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"

namespace {

// Parallel arrays, one slot per entry. Adding only through add keeps them equally long, which
// matters because index.size() later stands for the length of all four.
struct Colours {
  std::vector<int> index;
  std::vector<unsigned char> r, g, b;
  void add(int i, unsigned char R, unsigned char G, unsigned char B) {
    index.push_back(i);
    r.push_back(R);
    g.push_back(G);
    b.push_back(B);
  }
};

// Expects c in 0 to 1 and truncates instead of rounding: 0.5 gives 127.
unsigned char byte_of(double c) { return static_cast<unsigned char>(static_cast<int>(c * 255.0)); }

// The colour of the direction from point a to point b: |d| / length, black
// for a zero-length segment.
void add_direction(Colours &c, int i, const float *a, const float *b) {
  // The sign is dropped later, so a segment and its reverse get one colour. From (0,0,0) to
  // (3,0,0) gives 255, 0, 0.
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len == 0.0) {
    c.add(i, 0, 0, 0);
    return;
  }
  c.add(i, byte_of(std::fabs(d[0]) / len), byte_of(std::fabs(d[1]) / len), byte_of(std::fabs(d[2]) / len));
}

void bundle_colours(const VANDREL_NETWORK *net, Colours &c) {
  for (int i = 0; i < net->N_bundles; ++i) {
    float col[4];
    // Bundles past index 255, or whose lookup fails, get random bytes. R and G are drawn in
    // statements of their own because the evaluation order of call arguments is unspecified.
    if (i < 256 && PLIV_a_good_col("ROI_i256", i, col)) {
      c.add(i, byte_of(col[0]), byte_of(col[1]), byte_of(col[2]));
    } else {
      const auto R = static_cast<unsigned char>(lrand48() & 0xff);
      const auto G = static_cast<unsigned char>(lrand48() & 0xff);
      c.add(i, R, G, static_cast<unsigned char>(lrand48() & 0xff));
    }
  }
}

// Visits tracts bundle by bundle, passing over null bundles. Callers keep their own running count,
// so numbering continues across bundles.
template <typename Visit>
void each_tract(const VANDREL_NETWORK *net, Visit visit) {
  for (int b = 0; b < net->N_bundles; ++b) {
    const VANDREL_BUNDLE *bun = net->bundles != nullptr ? net->bundles[b] : nullptr;
    if (bun == nullptr) continue;
    for (int t = 0; t < bun->N_tracts; ++t) visit(bun->tracts[t]);
  }
}

void tract_colours(const VANDREL_NETWORK *net, Colours &c) {
  int t = 0;
  each_tract(net, [&](const VANDREL_TRACT &tr) {
    const int n = tr.N_coords / 3;
    if (n >= 2) {
      // Picks the middle segment: 3 points give points 0 to 1, 4 points give 1 to 2.
      const int m = n / 2;
      add_direction(c, t, tr.pts + 3 * (m - 1), tr.pts + 3 * m);
    } else {
      // Too short for a direction, but a grey entry keeps one per tract.
      c.add(t, 128, 128, 128);
    }
    ++t;
  });
}

void point_colours(const VANDREL_NETWORK *net, Colours &c) {
  int k = 0;
  each_tract(net, [&](const VANDREL_TRACT &tr) {
    const int n = tr.N_coords / 3;
    if (n == 1) c.add(k, 128, 128, 128);
    if (n >= 2) {
      // The first point has no segment leading to it, so it borrows the one leaving it; each later
      // point takes the segment that ends there.
      add_direction(c, k, tr.pts, tr.pts + 3);
      for (int p = 1; p < n; ++p) add_direction(c, k + p, tr.pts + 3 * (p - 1), tr.pts + 3 * p);
    }
    k += n;
  });
}

}  // namespace

// Returns false at the first level that fails, leaving planes already made in place.
bool PLIV_TDO_DefaultOverlays(PLIV_TractDO *TDO) {
  static const char FuncName[] = {"PLIV_TDO_DefaultOverlays"};
  if (TDO == nullptr || TDO->net == nullptr) return false;
  const char *label = PLIV_ADO_Label(TDO);
  const std::string base = label != nullptr ? without_ornu_filename_extension(label) : "";
  const struct {
    const char *suffix;
    int level;
    void (*fill)(const VANDREL_NETWORK *, Colours &);
  } planes[] = {{"BUN", 2, bundle_colours}, {"MID", 1, tract_colours}, {"LOC", 0, point_colours}};
  int last = -1;
  for (const auto &p : planes) {
    const std::string name = base + "_" + p.suffix;
    int existing = -1;
    if (PLIV_Fetch_OverlayPointer(TDO, name.c_str(), &existing) != nullptr) {
      PLIV_S_Warn("Overlay %s exists, nothing was done.", name.c_str());
      continue;
    }
    const int N = PLIV_ADO_N_Datum_Lev(TDO, p.level);
    if (N < 1) {
      PLIV_S_Err("You give me nothing you get nothing for %s, %d", label != nullptr ? label : "(no label)", p.level);
      return false;
    }
    Colours c;
    p.fill(TDO->net, c);
    PLIV_COLOR_PLANE_DATA cpd{};
    cpd.Type = 0;
    cpd.Source = 2;
    cpd.dtlvl = p.level;
    // cpd only points into c, so c has to outlive the call below.
    cpd.NodeIndex = c.index.data();
    cpd.Red = c.r.data();
    cpd.Green = c.g.data();
    cpd.Blue = c.b.data();
    cpd.N = static_cast<int>(c.index.size());
    cpd.DimFact = 1.0f;
    cpd.Show = 1;
    cpd.GlobalOpacity = 1.0f;
    cpd.isBackGrnd = 0;
    int ind = -1;
    if (!PLIV_iRGB_to_OverlayPointer(TDO, name.c_str(), &cpd, &ind, PLIVg_DOv, PLIVg_N_DOv,
                                     PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr)) {
      PLIV_SLP_Err("Failed to fetch or create overlay pointer.");
      return false;
    }
    last = ind;
  }
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(TDO);
  // last stays -1 when every plane existed already, and then the current plane is left alone.
  if (cont != nullptr && cont->curColPlane == nullptr && last >= 0) cont->curColPlane = PLIV_ADO_Overlay(TDO, last);
  return true;
}

void PLIV_install_tract_default_planes(void) {
  // Starts from the installed table so that the other upcalls survive the reinstall.
  PLIV_ObjectUpcalls u = PLIV_object_upcalls();
  u.tract_network.default_overlays = PLIV_TDO_DefaultOverlays;
  PLIV_install_object_upcalls(u);
}
