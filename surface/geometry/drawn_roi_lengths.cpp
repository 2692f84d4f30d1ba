/*
 * Measures a node path on the surface's coordinates and formats the results as one tab-separated
 * text block. Input checks come first, then the node-to-node sum and the straight end-to-end
 * distance, and in mode 3 a Dijkstra search between the two end nodes. The finished text goes
 * whole to the stream and shortened to the message log.
 */
#include "surface/geometry/drawn_roi_lengths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text_buffer.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/log/message_log.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

void PLIV_ReportDrawnROIDatumLength(const PLIV_SurfaceObject *SO, const PLIV_ROI_DATUM *d, FILE *out, int mode) {
  static const char FuncName[] = {"PLIV_ReportDrawnROIDatumLength"};
  if (!d || d->N_n < 2 || !d->nPath) return;
  if (mode != 2 && mode != 3) {
    PLIV_SL_Err("Why do you get this here ?");
    return;
  }
  if (!SO || !SO->NodeList || SO->NodeDim < 3) {
    PLIV_SL_Err("No surface coordinates for the distance report");
    return;
  }
  // Every index is checked before any coordinate is read, because xyz below does no range check of
  // its own.
  for (int i = 0; i < d->N_n; ++i) {
    if (d->nPath[i] < 0 || d->nPath[i] >= SO->N_Node) {
      PLIV_SL_Err("Node %d of the path is outside the surface's %d nodes", d->nPath[i], SO->N_Node);
      return;
    }
  }
  const int dim = SO->NodeDim;
  auto xyz = [&](int n) { return SO->NodeList + (size_t)dim * (size_t)n; };
  float dist = 0.0f;
  for (int i = 1; i < d->N_n; ++i) {
    const float *a = xyz(d->nPath[i - 1]), *b = xyz(d->nPath[i]);
    float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    dist += (float)std::sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz);
  }
  // The division gives a corrected length beside the raw one: a traced 12.07 is reported as 10.00.
  float d_c = (float)((double)dist / 1.20711);
  int n0 = d->nPath[0], n1 = d->nPath[d->N_n - 1];
  const float *a = xyz(n0), *b = xyz(n1);
  float ex = b[0] - a[0], ey = b[1] - a[1], ez = b[2] - a[2];
  float d3 = std::sqrt(ex * ex + ey * ey + ez * ez);
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (mode == 2) {
    SS = PLIV_StringAppend_va(SS, "#Distances on %s\n#n0\tn1\tN_n\td\td_c\td3\n%d\t%d\t%d\t%.2f\t%.2f\t%.2f\n",
                              SO->Label ? SO->Label : "(null)", n0, n1, d->N_n, dist, d_c, d3);
  } else {
    // These values stay in the report when the search returns no path, so -2.00 in the ds columns
    // means no length was found.
    float ds = -2.0f, ds_c = -2.0f;
    {
      std::vector<unsigned char> mask((size_t)SO->N_Node, 1);
      int N_mask = SO->N_Node, N_path = 0;
      float len = -1.0f;
      int *path = PLIV_Dijkstra(SO, n0, n1, mask.data(), &N_mask, 1, &len, &N_path);
      if (path) {
        free(path);
        ds = len;
        ds_c = (float)((double)ds / 1.20711);
      }
    }
    SS = PLIV_StringAppend_va(SS,
                              "#Distances on %s\n#n0\tn1\tN_n\td\td_c\tds\tds_c\td3\n"
                              "%d\t%d\t%d\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\n",
                              SO->Label ? SO->Label : "(null)", n0, n1, d->N_n, dist, d_c, ds, ds_c, d3);
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return;
  if (out) fputs(SS->s, out);
  // The log entry is cut to 254 characters, so a long surface label can push the numbers out of
  // it, while out has already received the full text.
  std::string logged(SS->s, strnlen(SS->s, 254));
  if (DList *log = PLIV_message_log()) PLIV_RegisterMessage(log, logged.c_str(), FuncName, MLK_Text, MLA_Log);
  free(SS->s);
  free(SS);
}
