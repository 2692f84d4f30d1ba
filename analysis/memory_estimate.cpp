/*
 * Totals a run's peak bytes in double, so large products cannot wrap.
 */
#include "analysis/memory_estimate.h"

void THD_memest_total(THD_memest *m) {
  if (!m) return;
  double fixed = m->input_bytes;
  for (double f : m->fixed_bytes) fixed += f;
  m->peak_bytes = fixed + (double)m->nworker * m->worker_bytes;
}
