#!/bin/sh
# Whole output sets or nothing: every output name is checked before the
# first write and before the computation (a missing directory is named), a
# failed run leaves no temporary, no partial set and an older set unchanged,
# and -save_rdm failures end the run with status 1.
set -u
Q=${ORNU_BIN:?}/Quorrel
O=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/program_output_sets_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
no_temps() { [ -z "$(find . -name '.ornutmp*')" ] || bad "temporaries left after $1: $(find . -name '.ornutmp*')"; }
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -nperm 20 -progress off"

# refused before anything is written or computed: status 1, the reason named
# case: PREFIX|SAVE_RDM|SETUP|EXPECTED TEXT
: > out.txt; : > err.txt; : > pre.txt
while IFS='|' read -r pfx srdm setup want; do
  eval "$setup"
  ls -A | sort > pre.txt
  "$Q" $RUN -prefix "$pfx" ${srdm:+-save_rdm "$srdm"} > out.txt 2> err.txt; rc=$?
  [ $rc = 1 ] && grep -qF "$want" err.txt || bad "$pfx/$srdm: status $rc, wanted '$want': $(tail -3 err.txt)"
  grep -q "Inference" err.txt && bad "$pfx/$srdm: refused only after the computation"
  ls -A | sort | cmp -s - pre.txt || bad "$pfx/$srdm: files written by a refused run: $(ls -A | sort | comm -13 pre.txt -)"
  rm -f r.nii.gz sv_roi0001.1D
done <<'CASES'
r.nii||touch r.nii.gz|output 'r.nii': the file 'r.nii.gz' already exists
r.nii|no/such/sv||output directory 'no/such' (for 'no/such/sv_roi0001.1D' and 2 other outputs) does not exist
missing/r.nii|||output directory 'missing'
r.nii|sv|touch sv_roi0001.1D|output file 'sv_roi0001.1D' already exists
sv_roi0001.1D|sv||output file 'sv_roi0001.1D' is named twice in one run
CASES

# -save_rdm writes every matrix; an -overwrite run refused on one output
# leaves the whole older set as it was
"$Q" $RUN -prefix ok.nii -save_rdm sv -quiet > out.txt 2> err.txt || bad "save_rdm run: $(tail -3 err.txt)"
[ -s sv_roi0001.1D ] && [ -s ok.nii.rsa.1D ] && [ -s ok.nii ] || bad "save_rdm outputs missing"
cp ok.nii.rsa.1D keep.1D && cp ok.nii keep.nii
"$Q" $RUN -prefix ok.nii -save_rdm nodir/sv -nperm 30 -overwrite -quiet > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || bad "overwrite with a missing -save_rdm directory: status $rc"
cmp -s keep.1D ok.nii.rsa.1D && cmp -s keep.nii ok.nii || bad "a failed -overwrite run changed the older set"
"$Q" $RUN -prefix ok.nii -save_rdm sv -nperm 30 -overwrite -quiet > out.txt 2> err.txt || bad "overwrite run: $(tail -3 err.txt)"
cmp -s keep.1D ok.nii.rsa.1D && bad "-overwrite did not replace the report"
# a dotted prefix with no known ending names a header and brick: a second
# run without -overwrite is refused and the first run's set stays
"$Q" $RUN -prefix grp.rsa -quiet > out.txt 2> err.txt || bad "dotted prefix run: $(tail -3 err.txt)"
cp grp.rsa+orig.BRIK keep.BRIK && rm -f grp.rsa.rsa.1D
"$Q" $RUN -prefix grp.rsa -nperm 30 -quiet > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -q "grp.rsa+orig.HEAD.* already exists" err.txt || bad "dotted prefix rerun: $rc $(tail -3 err.txt)"
cmp -s keep.BRIK grp.rsa+orig.BRIK || bad "a refused run changed the dotted prefix's dataset"
no_temps Quorrel

# Oskern: a late refusal (one subject file exists) writes none of the set
mkdir -p os && cd os || exit 1
printf 'Subj Observation Condition Partition InputFile\n' > tab.txt
i=0
for s in a b c; do for p in r1 r2; do for c in A B C; do
  i=$((i + 1))
  printf '%s o%s%s %s %s m%d.1D\n' $s $p $c $c $p $i >> tab.txt
  printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n' $i $((i % 3)) $((i % 5)) > m$i.1D
done; done; done
printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > feat.txt
printf 'time_index time_value time_unit time_label\n0 0 s a\n1 1 s b\n2 2 s c\n3 3 s d\n' > time.txt
OR="-dataTable tab.txt -time_axis time.txt -feature_axis feat.txt -window_width 2 -window_step 2 -metric corr -quiet"
"$O" $OR -prefix x -subject_matrices yes > out.txt 2> err.txt || bad "Oskern run: $(tail -3 err.txt)"
ls x* > before.txt
rm x_s0001_b_t0000.1D
mkdir z && cp x.trdm.1D z/keep && cp x.trdm.1D x.trdm.1D.keep
touch x_s0001_b_t0000.1D
"$O" $OR -prefix x -subject_matrices yes -window_width 1 -window_step 1 > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] || bad "Oskern late refusal: status $rc"
cmp -s x.trdm.1D z/keep || bad "Oskern refusal changed the table"
"$O" $OR -prefix y -subject_matrices yes -window_width 1 -window_step 1 -prefix nowhere/y > out.txt 2> err.txt; rc=$?
[ $rc = 1 ] && grep -qF "output directory 'nowhere'" err.txt || bad "Oskern missing directory: $rc $(tail -2 err.txt)"
no_temps Oskern
cd ..

# A file put at an output name while Oskern computes (after its check) is
# never replaced without -overwrite: the run is stopped once its first
# temporary is made, a file is put at its table's name, and the run ends
# with status 1 and the existing-file message, that file as it was, no
# other output and no temporary.  Two runs started together with one
# prefix never both succeed: at most one set is in place, whole, and the
# other run names the file that exists.
mkdir race && cd race || exit 1
MAKER="${ORNU_SOURCE_ROOT:?}/tests/lib/oskern_table_inputs.py"
for v in 0 1; do
  mkdir in$v ref$v && (cd in$v && "$PY" "$MAKER" 40 60 $v) || bad "inputs $v"
done
RACE="-time_axis in0/time.txt -feature_axis in0/feat.txt -window_width 1 -window_step 1 -metric corr -quiet -subject_matrices yes"
for v in 0 1; do
  "$O" $RACE -dataTable in$v/tab.txt -prefix ref$v/x > out.txt 2> err.txt || bad "reference run $v: $(tail -3 err.txt)"
done
"$PY" - "$O" $RACE <<'PYEOF' || fail=1
import os, signal, subprocess, sys, time, zlib

argv = sys.argv[1:]


def snapshot(d):
    return {f: zlib.crc32(open(os.path.join(d, f), "rb").read()) for f in sorted(os.listdir(d))}


def temps(d):
    return [f for f in os.listdir(d) if f.startswith(".ornutmp")]


sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests", "lib"))
from process_state import state  # noqa: E402


def run(v, d, **kw):
    return subprocess.Popen(argv + ["-dataTable", "in%d/tab.txt" % v, "-prefix", d + "/x"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def clear(d):
    for f in os.listdir(d):
        os.unlink(os.path.join(d, f))


refs = [snapshot("ref0"), snapshot("ref1")]
bad = []
# 1. a file made at an output name while the run computes
os.mkdir("late")
caught = False
for attempt in range(5):
    clear("late")
    p = run(0, "late")
    while p.poll() is None and not temps("late"):
        time.sleep(0.001)
    if p.poll() is not None:
        p.communicate()
        print(f"note: attempt {attempt}: the run ended before a temporary was seen")
        continue
    p.send_signal(signal.SIGSTOP)
    while state(p.pid) not in ("T", "t", "Z", "X", None):
        time.sleep(0.001)
    begun = [f for f in os.listdir("late") if f.startswith("x")]
    if not begun:
        with open("late/x.trdm.1D", "w") as f:
            f.write("theirs\n")
    p.send_signal(signal.SIGCONT)
    err = p.communicate()[1].decode(errors="replace")
    if begun:
        print(f"note: attempt {attempt}: the commit had begun when the run was stopped")
        continue
    caught = True
    want = "Oskern: output file 'late/x.trdm.1D' already exists (use -overwrite to replace it)"
    left = sorted(os.listdir("late"))
    if p.returncode != 1 or want not in err:
        bad.append(f"a file made during the run: status {p.returncode}, wanted '{want}': {err[-300:]}")
    if open("late/x.trdm.1D").read() != "theirs\n":
        bad.append("the file made during the run was replaced")
    if left != ["x.trdm.1D"]:
        bad.append(f"a failed commit left {len(left)} files: {left[:5]}")
    break
if not caught:
    bad.append("no run was stopped before its commit")
# 2. two runs started together
os.mkdir("both")
for pair in range(3):
    clear("both")
    ps = [run(0, "both"), run(1, "both")]
    errs = [p.communicate()[1].decode(errors="replace") for p in ps]
    codes = [p.returncode for p in ps]
    now = snapshot("both")
    if codes.count(0) > 1 or any(c not in (0, 1) for c in codes):
        bad.append(f"pair {pair}: two runs with one prefix ended with statuses {codes}")
    for v in (0, 1):
        if codes[v] == 0 and now != refs[v]:
            bad.append(f"pair {pair}: run {v} succeeded but its set is not the one in place whole")
        if codes[v] == 1 and "already exists" not in errs[v]:
            bad.append(f"pair {pair}: run {v} failed without naming the file that exists: {errs[v][-300:]}")
    if 0 not in codes and now:
        bad.append(f"pair {pair}: both runs failed and {len(now)} files are left")
    if temps("both"):
        bad.append(f"pair {pair}: temporaries left: {temps('both')[:3]}")
for b in bad:
    print("FAIL: " + b)
sys.exit(1 if bad else 0)
PYEOF
cd ..

# After -overwrite, the Pammick set read back (by nibabel) is the new
# run's, whichever compression either run wrote its brick with: the old
# brick under another ending, which a reader takes first, is replaced with
# the rest, so the folder holds the new header and the new brick alone.
mkdir pz && cd pz || exit 1
"$PY" "${ORNU_SOURCE_ROOT:?}/tests/pammick_oracle.py" make "$W/pz" > /dev/null || bad "Pammick inputs"
PZ="-conditions 2 -input s0_a.nii s1_a.nii s2_a.nii s3_a.nii s4_a.nii s5_a.nii"
PZ="$PZ -input s0_b.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii"
"${ORNU_BIN:?}/Pammick" $PZ -contrast 2 1 -prefix ref > out.txt 2> err.txt || bad "Pammick reference: $(tail -3 err.txt)"
for way in ":GZIP:o+orig.BRIK.gz" "GZIP::o+orig.BRIK"; do
  first=${way%%:*} rest=${way#*:}
  second=${rest%%:*} brick=${rest#*:}
  rm -f o+orig.*
  ORNU_COMPRESSOR=$first "${ORNU_BIN:?}/Pammick" $PZ -contrast 1 2 -prefix o > out.txt 2> err.txt ||
    bad "first Pammick run ($way): $(tail -3 err.txt)"
  ORNU_COMPRESSOR=$second "${ORNU_BIN:?}/Pammick" $PZ -contrast 2 1 -prefix o -overwrite > out.txt 2> err.txt ||
    bad "-overwrite Pammick run ($way): $(tail -3 err.txt)"
  [ "$(ls -A | grep '^o+orig' | tr '\n' ' ')" = "$brick o+orig.HEAD " ] ||
    bad "after -overwrite ($way) the folder holds $(ls -A | grep '^o+orig' | tr '\n' ' ')"
  "$PY" -c 'import sys, numpy as np, nibabel as nib
a, b = (np.asanyarray(nib.load(f).dataobj) for f in sys.argv[1:])
sys.exit(0 if a.shape == b.shape and np.array_equal(a, b, equal_nan=True) else 1)' o+orig.HEAD ref+orig.HEAD ||
    bad "the set read back after -overwrite ($way) is not the new run's"
done
cd ..

# In a folder with the sticky bit, where another user owns one file of the
# old set, an -overwrite run of Pammick (as an ordinary user) is refused
# before it moves anything: the old header and brick stay a pair.  Run
# where the test is the superuser, who can make files of two users.  The
# ordinary user runs a copy of the program in the test's folder: the build
# may sit in a folder out of its reach (a fresh clone made by mktemp).
as_user() { "$PY" -c 'import os, sys; os.setgid(65534); os.setuid(65534); os.execv(sys.argv[1], sys.argv[1:])' "$@"; }
if [ "$(id -u)" = 0 ]; then
  mkdir pm && chmod 755 "$W" && chmod 1777 pm && cd pm || exit 1
  cp "${ORNU_BIN:?}/Pammick" "$W/Pammick" && chmod 755 "$W/Pammick" || exit 1
  "$PY" "${ORNU_SOURCE_ROOT:?}/tests/pammick_oracle.py" make "$W/pm" > /dev/null || bad "Pammick inputs"
  mkdir shared && chmod 1777 shared
  PA="s0_a.nii s1_a.nii s2_a.nii s3_a.nii s4_a.nii s5_a.nii"
  PB="s0_b.nii s1_b.nii s2_b.nii s3_b.nii s4_b.nii s5_b.nii"
  PR="-conditions 2 -input $PA -input $PB -prefix shared/p"
  for owner in none p+orig.HEAD p+orig.BRIK; do
    rm -f shared/p+orig.*
    as_user "$W/Pammick" $PR -contrast 1 2 > out.txt 2> err.txt || bad "first Pammick run: $(tail -3 err.txt)"
    [ $owner = none ] || chown 0:0 shared/$owner
    cksum shared/p+orig.* > before.txt
    as_user "$W/Pammick" $PR -contrast 2 1 -overwrite > out.txt 2> err.txt; rc=$?
    if [ $owner = none ]; then
      [ $rc = 0 ] || bad "an -overwrite run over the user's own files: status $rc: $(tail -3 err.txt)"
      cksum shared/p+orig.* | cmp -s - before.txt && bad "an -overwrite run did not replace the user's own files"
    else
      [ $rc = 1 ] && grep -qxF "** ERROR: Pammick: cannot replace 'shared/$owner': Operation not permitted" err.txt ||
        bad "another user's $owner: status $rc: $(tail -3 err.txt)"
      cksum shared/p+orig.* | cmp -s - before.txt || bad "a refused commit changed the old set ($owner another user's)"
    fi
    [ -z "$(ls -A shared | grep -v '^p+orig\.')" ] || bad "files left beside the set: $(ls -A shared)"
  done
  cd ..
else
  echo "note: the sticky-folder case runs only as the superuser"
fi
[ $fail = 0 ] && echo "program output sets: all passed"
exit $fail
