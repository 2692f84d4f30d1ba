// Peak-memory estimate of a searchlight or ROI run: a part every run holds
// once plus a part each worker holds.  The programs fill the parts, call
// THD_memest_total and judge peak_bytes against their limit.
#pragma once

typedef struct THD_memest {
  double input_bytes;     // input data held for the whole run ("input")
  double fixed_bytes[3];  // further bytes held once ("neighborhoods/shared/output")
  double worker_bytes;    // scratch bytes per worker ("thread scratch")
  double peak_bytes;      // result
  double ram_bytes;       // machine memory as the caller found it (0 unknown)
  double limit_bytes;     // the caller's limit (0 none)
  int nworker;            // number of workers
} THD_memest;

// peak_bytes = (input + fixed[0] + fixed[1] + fixed[2]) + nworker * worker.
// A null record is ignored.
void THD_memest_total(THD_memest *m);
