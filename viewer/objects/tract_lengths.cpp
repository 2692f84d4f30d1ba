/*
 * Looks up one tract's length by its network-wide index, in a cache on the object's auxiliary
 * record that is filled for the whole network at once. Negative indices return 0 when the cache is
 * ready: -1 builds it if needed, -2 or below rebuilds it. Negative results are errors, -2 being an
 * index past the end.
 */
#include "viewer/objects/tract_lengths.h"

#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

float PLIV_TDO_tract_length(PLIV_TractDO *TDO, int itrct) {
  static const char FuncName[] = {"PLIV_TDO_tract_length"};
  PLIV_TRACT_AUX *TSaux = TDO ? PLIV_ADO_TSaux(TDO) : nullptr;
  if (TSaux == nullptr) {
    PLIV_S_Err("NULL input");
    return -1.0f;
  }
  if (itrct <= -2) {
    std::free(TSaux->tract_lengths);
    TSaux->tract_lengths = nullptr;
  }
  VANDREL_NETWORK *net = TDO->net;
  // A cache made for another number of tracts is made again: it would be read past its end.
  if (TSaux->tract_lengths != nullptr && net != nullptr && TSaux->N_tract_lengths != Network_N_tracts(net, false)) {
    std::free(TSaux->tract_lengths);
    TSaux->tract_lengths = nullptr;
  }
  if (TSaux->tract_lengths != nullptr && itrct == -1) return 0.0f;
  if (net == nullptr) return -1.0f;
  const int N = Network_N_tracts(net, false);
  if (TSaux->tract_lengths == nullptr) {
    // At least one element is asked for, since calloc may return null for zero bytes, which would
    // look like a failure.
    TSaux->tract_lengths = static_cast<float *>(std::calloc(static_cast<size_t>(N > 0 ? N : 1), sizeof(float)));
    if (TSaux->tract_lengths == nullptr) return -1.0f;
    TSaux->N_tract_lengths = N;
    // network tract indices count the tracts bundle by bundle
    int T = 0;
    for (int b = 0; b < net->N_bundles; ++b) {
      const VANDREL_BUNDLE *bun = net->bundles[b];
      if (bun == nullptr) continue;
      // T runs on across bundles: with slots of null, 2 and 1 tracts, the last tract is index 2.
      for (int t = 0; t < bun->N_tracts && T < N; ++t, ++T) TSaux->tract_lengths[T] = Tract_Length(&bun->tracts[t]);
    }
  }
  if (itrct < 0) return 0.0f;
  return itrct < N ? TSaux->tract_lengths[itrct] : -2.0f;
}
