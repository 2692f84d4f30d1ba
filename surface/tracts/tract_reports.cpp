/*
 * Builds each report as a std::string, nesting tract text in bundle text and bundle text in
 * network text, and returns a heap copy of the result. One detail value therefore limits both the
 * tracts of a bundle and the points of each tract, while bundles have a limit of their own.
 */
#include "surface/tracts/tract_reports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Null when memory runs out, so callers must check before printing.
char *to_heap(const std::string &s) {
  char *out = static_cast<char *>(std::malloc(s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

template <typename... Args>
void appendf(std::string &s, const char *fmt, Args... args) {
  // One call adds at most 511 characters, as snprintf cuts the rest; nested reports are joined
  // with += instead.
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  s += buf;
}

// "... %d <item>%sremain%s in <where>.\n" for r items not shown.
void rest_line(std::string &s, const char *lead, int r, const char *item, const char *where) {
  if (r <= 0) return;
  // r = 1 gives "1 point remains in tract.", r = 2 "2 points remain in tract."
  appendf(s, "%s... %d %s%sremain%s in %s.\n", lead, r, item, r >= 2 ? "s " : " ", r >= 2 ? "" : "s", where);
}

std::string tract_info(const VANDREL_TRACT *t, int detail) {
  if (t == nullptr) return "NULL tract pointer";
  const int np = t->N_coords / 3;
  std::string s;
  appendf(s, "  track id %d, Npts=%d\n", t->id, np);
  int show = np;
  if (detail == 0)
    show = t->N_coords >= 15 ? 5 : np;
  else if (detail > 0 && detail < np)
    show = detail;
  // Without coordinates no point is read, and the closing line counts all np points as remaining.
  if (t->pts == nullptr) show = 0;
  for (int j = 0; j < show; ++j)
    appendf(s, "      %d %f %f %f\n", j, double(t->pts[3 * j]), double(t->pts[3 * j + 1]), double(t->pts[3 * j + 2]));
  rest_line(s, "      ", np - show, "point", "tract");
  return s;
}

std::string bundle_info(const VANDREL_BUNDLE *b, int detail) {
  if (b == nullptr) return "NULL bundle pointer";
  std::string s;
  appendf(s, "Bundle has %d tracts\n", b->N_tracts);
  int show = b->N_tracts;
  // With 8 tracts, detail 0 shows 5 and leaves 3 for the closing line; detail 20 matches neither
  // branch, so all 8 appear.
  if (detail == 0)
    show = show < 5 ? show : 5;
  else if (detail > 0 && detail < show)
    show = detail;
  if (b->tracts == nullptr) show = 0;
  for (int k = 0; k < show; ++k) {
    appendf(s, "      Bun.Trc %d ++> ", k);
    s += tract_info(b->tracts + k, detail);
  }
  rest_line(s, "   ", b->N_tracts - show, "tract", "bundle");
  return s;
}

}  // namespace

char *PLIV_Vandrel_Tract_Info(const VANDREL_TRACT *tract, int detail) { return to_heap(tract_info(tract, detail)); }

char *PLIV_Vandrel_Bundle_Info(const VANDREL_BUNDLE *bundle, int detail) {
  return to_heap(bundle_info(bundle, detail));
}

char *PLIV_Vandrel_Network_Info(VANDREL_NETWORK *net, int N_bundles_max, int detail) {
  if (net == nullptr) return to_heap("NULL network pointer");
  const int ntr = Network_N_tracts(net, true);
  const int npt = Network_N_points(net, true);
  std::string s;
  appendf(s, "  Network has %d bundles, %d tracts, %d points\n", net->N_bundles, ntr, npt);
  int show = net->N_bundles;
  if (N_bundles_max == 0)
    show = show < 5 ? show : 5;
  else if (N_bundles_max > 0 && N_bundles_max < show)
    show = N_bundles_max;
  for (int b = 0; b < show; ++b) {
    appendf(s, "   Net.Bun. %d --> ", b);
    // Without a bundle array each index shown still gets an entry, with the null-bundle text.
    s += bundle_info(net->bundles ? net->bundles[b] : nullptr, detail);
  }
  rest_line(s, "", net->N_bundles - show, "bundle", "network");
  return to_heap(s);
}
