#!/bin/sh
# Velmora's tables on fields whose node variance is not even, and on maps
# rescaled otherwise than its fields, against null maps of unit variance at
# every node (t-to-z maps): per design (even, jittered, pole-crowded and
# stretched spheres of radius 50; no mask, a 60-degree cap, all but a medial
# wall, 24 thin pole-to-pole strips; -fixed -sigma 2 with 5 to 300 passes,
# -sigma 8 with 200, or the adaptive mode to FWHM 8) the node-variance spread
# Velmora measures, whether it warns, and per sidedness (1sided, 2sided) and
# p threshold (0.05, 0.01) the share of null maps whose largest cluster is
# above the printed alpha 0.05 entry, above the alpha 0.02 entry, the same
# share for maps rescaled as Velmora rescales its fields, and the share of
# Velmora's own simulated maxima above the printed entry (at most 0.05 by
# the README's rule; a build before entries were rounded up gives up to
# 0.22 there).  Then the warning's false alarms on the predefined even
# spheres -i ldN (no mask, adaptive and fixed smoothing).
# Usage: bench/velmora/node_variance/run.sh BINDIR [WORKDIR [PART]]   (a Release build)
#   PART designs (the 2,562-node designs) and uniform (the false alarms):
#        the default, about 20 minutes;
#   PART sizes: the designs at 642, 10,242, 40,962 and 163,842 nodes whose
#        rows the warning quotes (hours; each size may run on its own:
#        PART sizes3, sizes5, sizes6, sizes7);
#   PART fresh: a part of every size's designs again with the seed set 1
#        (Velmora's seed 20270111, numpy's 20270112 and 20270113);
#   PART alphas: the 2sided tables at every alpha column from 0.10 to
#        0.001, single-threshold and -mthresh, on the even 642-, 2,562- and
#        10,242-node spheres without a mask (10 tables of 10,000 simulations,
#        Velmora's seeds 20270201..20270210, on 50,000 maps of unit variance
#        at every node, the same maps divided by their own standard
#        deviation, and fields rescaled as Velmora's; numpy's seeds 20270301
#        and 20270302; about 10 minutes; NSIM_ALPHAS, NMAPS_ALPHAS and TABLES
#        change the counts, SEEDS_ALPHAS=1 adds 100 to every seed);
#   PART alphas1: the same, 1sided;
#   PART alphas_masked: the same, 2sided and 1sided, on the 2,562- and
#        10,242-node spheres masked to a 60-degree cap and to all but a
#        medial wall (about 25 minutes; DEPTHS_MASKED=4 for the 2,562-node
#        sphere alone, about 5).
#        NSIM=1000 NMAPS=2000 SEEDS=5 bench/velmora/node_variance/run.sh ...
# Velmora runs with ORNU_NUM_THREADS (4 when unset); its results do not
# depend on it.
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR [PART]]}" && pwd)/Velmora
WORK=${2:-$(mktemp -d /tmp/velmora_node_variance_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
NSIM=${NSIM:-1000} NMAPS=${NMAPS:-2000}
designs() { "$PY" "$HERE/node_variance.py" designs "$BIN" "$WORK" "$NSIM" "$NMAPS" "$@"; }
ALL4=even@30,cap@30,jittered@30,cortex@30,smooth@200,strips@5,strips@30,strips@100,strips@300,crowded@10,crowded@30
ALL4=$ALL4,crowded@100,cstrips@10,cstrips@30,cstrips@100,cstrips@300,ellipsoid@5,ellipsoid@30,ellipsoid@100
ALL4=$ALL4,strips@blur8,cstrips@blur8,crowded@blur8
SIZE3=jittered@5,jittered@30,jittered@100,strips@30,strips@100,strips@300,crowded@10,crowded@30,crowded@100
SIZE3=$SIZE3,cstrips@10,cstrips@30,cstrips@100,cstrips@300,ellipsoid@5,ellipsoid@30,ellipsoid@100,strips@blur8
SIZE3=$SIZE3,cstrips@blur8,crowded@blur8,even@30
LARGE=strips@5,strips@30,strips@100,strips@300,cstrips@10,cstrips@30,cstrips@100,cstrips@300,ellipsoid@5
LARGE=$LARGE,ellipsoid@30,ellipsoid@100,strips@blur8,cstrips@blur8
case "${3:-default}" in
  default) designs 4 0 "$ALL4"
           "$PY" "$HERE/node_variance.py" uniform "$BIN" "$WORK" "$NSIM" "${SEEDS:-5}" ;;
  designs) designs 4 0 "$ALL4" ;;
  uniform) "$PY" "$HERE/node_variance.py" uniform "$BIN" "$WORK" "$NSIM" "${SEEDS:-5}" ;;
  sizes) designs 3 0 "$SIZE3"; designs 5 0 "$LARGE,even@30,cortex@30"; designs 6 0 "$LARGE,even@30,cortex@30"
         designs 7 0 "$LARGE" ;;
  sizes3) designs 3 0 "$SIZE3" ;;
  sizes5|sizes6) designs "${3#sizes}" 0 "$LARGE,even@30,cortex@30" ;;
  sizes7) designs 7 0 "$LARGE" ;;
  alphas) "$PY" "$HERE/node_variance.py" alphas "$BIN" "$WORK" "${NSIM_ALPHAS:-10000}" "${NMAPS_ALPHAS:-50000}" \
            "${TABLES:-10}" 3,4,5 "${SEEDS_ALPHAS:-0}" ;;
  alphas1) "$PY" "$HERE/node_variance.py" alphas "$BIN" "$WORK" "${NSIM_ALPHAS:-10000}" "${NMAPS_ALPHAS:-50000}" \
             "${TABLES:-10}" 3,4,5 "${SEEDS_ALPHAS:-0}" 1sided ;;
  alphas_masked)
    for sided in 2sided 1sided; do
      "$PY" "$HERE/node_variance.py" alphas "$BIN" "$WORK" "${NSIM_ALPHAS:-10000}" "${NMAPS_ALPHAS:-50000}" \
        "${TABLES:-10}" "${DEPTHS_MASKED:-4,5}" "${SEEDS_ALPHAS:-0}" $sided cap,cortex
    done ;;
  fresh) designs 3 1 crowded@30,cstrips@100,jittered@30,strips@300,ellipsoid@100
         designs 4 1 even@30,cap@30,jittered@30,cortex@30,smooth@200,strips@30,strips@5,strips@100,crowded@100,crowded@10,cstrips@100,cstrips@300,ellipsoid@30,strips@blur8
         designs 5 1 strips@30,strips@5,cstrips@30,ellipsoid@30,even@30,cortex@30
         designs 6 1 strips@30,cstrips@100,ellipsoid@30,even@30,cortex@30
         designs 7 1 strips@30,cstrips@100,ellipsoid@30 ;;
  *) echo "run.sh: unknown PART '$3' (designs, uniform, sizes, sizes3, sizes5, sizes6, sizes7, fresh, alphas, alphas1 or alphas_masked)" >&2
     exit 2 ;;
esac
