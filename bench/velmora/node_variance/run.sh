#!/bin/sh
# Velmora's tables on fields whose node variance is not even, against null
# maps of unit variance at every node (t-to-z maps): per design (even,
# jittered and pole-crowded 2,562-node spheres of radius 50; no mask, a
# 60-degree cap, 24 thin pole-to-pole strips; -fixed -sigma 2 with 5 to 300
# passes) the node-variance spread Velmora measures, whether it warns, and
# the share of null maps whose largest 1sided cluster at p 0.05 is above
# the printed alpha 0.05 entry; then the warning's false alarms on the
# predefined even spheres -i ldN (no mask, adaptive and fixed smoothing).
# The designs' last column is the share of Velmora's own simulated maxima
# above the printed entry (at most 0.05 by the README's rule; a build
# before entries were rounded up gives up to 0.22 there).
# Usage: bench/velmora/node_variance/run.sh BINDIR [WORKDIR]   (a Release build)
#        NSIM=1000 NMAPS=2000 SEEDS=5 bench/velmora/node_variance/run.sh ...
# Velmora runs with ORNU_NUM_THREADS (4 when unset); its results do not
# depend on it.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR]}" && pwd)/Velmora
WORK=${2:-$(mktemp -d /tmp/velmora_node_variance_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
"$PY" "$HERE/node_variance.py" designs "$BIN" "$WORK" "${NSIM:-1000}" "${NMAPS:-2000}"
"$PY" "$HERE/node_variance.py" uniform "$BIN" "$WORK" "${NSIM:-1000}" "${SEEDS:-5}"
