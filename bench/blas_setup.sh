# Sourced by the benchmarks that run beside numpy (after PY is set).
# A comparison with numpy is only fair with an optimised BLAS under it:
# OpenBLAS is installed when it is missing and this runs as root (otherwise
# the command to run is printed), then the machine, its load and the BLAS
# numpy really loads are printed.
if ! dpkg -s libopenblas0-pthread > /dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libopenblas0-pthread > /dev/null
  else
    echo "** libopenblas0-pthread is not installed (needs root: apt-get install libopenblas0-pthread);" \
         "numpy may use the reference BLAS" >&2
  fi
fi
echo "== machine: $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), $(nproc) processors;" \
     "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== BLAS used by numpy"
"${PY:-/usr/bin/python3}" - <<'PYBLAS'
import os, numpy as np
np.dot(np.ones((64, 64)), np.ones((64, 64)))
libs = sorted({l.split()[-1] for l in open('/proc/self/maps') if 'blas' in l.lower() and '/' in l})
print('  numpy', np.__version__)
for l in libs:
    print('  loaded:', l, '->', os.path.realpath(l))
if not any(k in os.path.realpath(l).lower() for l in libs for k in ('openblas', 'blis', 'mkl')):
    print('  (the reference BLAS: numpy matrix products are unoptimised on this machine)')
PYBLAS
