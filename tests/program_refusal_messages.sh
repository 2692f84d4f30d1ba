#!/bin/sh
# The refusals a new user meets first, as each program prints them: an
# existing output, a prefix too long for a file name (refused by the
# start-up check), a table file given to Quorrel's -dataTable, a table file
# without InputFile (refused on its header alone), and the help
# texts list what the programs take (the OpenInventor
# and predefined surface inputs in Velmora's, what -stat twosample needs in
# Pammick's, the least number of items in Quorrel's); and, as the README
# says, Velmora refuses -trace and -TRACE after its trace warning (-TRACE after
# tracing its start-up), and a bad -np value
# is ignored with a message.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/program_refusal_messages_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" > /dev/null || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

printf 'Subj InputFile\ns1 s0.nii\ns2 s1.nii\ns3 s2.nii\ns4 s3.nii\n' > dravik.txt
mkdir -p osk/d osk/out
printf 'time_index time_value time_unit time_label\n0 -0.1 s a\n1 0 s b\n2 0.1 s c\n3 0.2 s d\n' > osk/time.txt
printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > osk/feat.txt
printf 'Subj Observation Condition InputFile\n' > osk/d/tab.txt
i=0
for s in s1 s2 s3; do for c in A B C; do
  i=$((i + 1))
  printf '%s o%s %s m%d.1D\n' $s $c $c $i >> osk/d/tab.txt
  printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n' $i $((i % 3)) $((i % 5)) > osk/d/m$i.1D
done; done
OSK="-dataTable osk/d/tab.txt -time_axis osk/time.txt -feature_axis osk/feat.txt -metric corr"
# A one-column file whose third line no table may hold: only a header judged
# before the rows are read gives the missing column.
{ printf 'score\n1\n'; head -c 70000 /dev/zero | tr '\0' 7; echo; } > noinput.1D
# A prefix whose file names pass the 255 bytes a name may have.
L=$(printf '%0296d' 0)

# case | file made first (- for none) | program and options | status | a line of standard error, whole
while IFS='|' read -r name made cmd want line; do
  [ -z "$name" ] && continue
  [ "$made" = - ] || : > "$made"
  $cmd > out.txt 2> err.txt
  rc=$?
  [ "$made" = - ] || rm -f "$made"
  [ $rc = "$want" ] || bad "$name: status $rc, wanted $want: $(tail -3 err.txt)"
  grep -qxF -- "$line" err.txt || bad "$name: no line '$line' in: $(cat err.txt)"
done <<EOF
Dravik, an existing ROI table|isc.roi.1D|$BIN/Dravik -dataTable @dravik.txt -atlas atlas.nii -prefix isc.nii|1|** FATAL ERROR: Dravik: ROI summary 'isc.roi.1D' already exists; use -overwrite to replace it
Oskern, an existing table|osk/out/r.trdm.1D|$BIN/Oskern $OSK -prefix osk/out/r|1|** FATAL ERROR: Oskern: output file 'osk/out/r.trdm.1D' already exists (use -overwrite to replace it)
Velmora, an existing table|v.2sided.1D|$BIN/Velmora -i ld5 -prefix v|1|** FATAL ERROR: Output file exists: v.2sided.1D
Dravik, a 300-byte prefix|-|$BIN/Dravik -dataTable @dravik.txt -atlas atlas.nii -prefix $L.nii|1|** ERROR: Dravik: cannot write '$L.roi.1D': File name too long
Oskern, a 300-byte prefix|-|$BIN/Oskern $OSK -prefix osk/out/$L|1|** ERROR: Oskern: cannot write 'osk/out/$L.trdm.1D': File name too long
Pammick, a 300-byte prefix|-|$BIN/Pammick -conditions 1 -stat onesample -input s0.nii[0] s1.nii[0] s2.nii[0] s3.nii[0] s4.nii[0] -prefix $L|1|** ERROR: Pammick: cannot write '$L+orig.HEAD': File name too long
Quorrel, a 300-byte prefix|-|$BIN/Quorrel -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -prefix $L.nii|1|** ERROR: Quorrel: cannot write '$L.nii.rsa.1D': File name too long
Dravik, a table file without InputFile|-|$BIN/Dravik -dataTableFile noinput.1D -prefix d.nii|1|** FATAL ERROR: Dravik: data table requires InputFile
Quorrel, a table file without InputFile|-|$BIN/Quorrel -mask atlas.nii -dataTableFile noinput.1D -model sc score:absdiff -prefix q|1|** FATAL ERROR: Quorrel: the data table has no 'InputFile' column, so there are
Quorrel, a file given to -dataTable|-|$BIN/Quorrel -mask atlas.nii -dataTable table.txt -model sc score:absdiff -prefix q|1|** FATAL ERROR: dataTable (given on the command line): no 'InputFile' column found in the header.
Velmora, -trace: its warning|-|$BIN/Velmora -trace -i ld5 -prefix v|1|Warning PLIV_ParseInput_basics_eng: PLIV running in I/O trace mode.
Velmora, -trace: then refused|-|$BIN/Velmora -trace -i ld5 -prefix v|1|** FATAL ERROR: Unknown option '-trace'
Velmora, -TRACE: its warning|-|$BIN/Velmora -TRACE -i ld5 -prefix v|1|Warning PLIV_ParseInput_basics_eng: PLIV running in detailed I/O trace mode.
Velmora, -TRACE: then refused|-|$BIN/Velmora -TRACE -i ld5 -prefix v|1|** FATAL ERROR: Unknown option '-TRACE'
Pammick, -np 12x is ignored|-|$BIN/Pammick -np 12x -help|0|   -np was ignored
EOF

# What the README says of Velmora's -trace and -TRACE is what the runs show:
# each warning it quotes, then the refusal; -TRACE alone traces the start-up
# on standard output.
"$BIN/Velmora" -trace -i ld5 -prefix v > trace_out.txt 2> trace_err.txt
"$BIN/Velmora" -TRACE -i ld5 -prefix v > TRACE_out.txt 2> TRACE_err.txt
[ -s trace_out.txt ] && bad "Velmora -trace: standard output holds $(wc -l < trace_out.txt) lines"
grep -q "{ENTRY (file=main.cpp" TRACE_out.txt || bad "Velmora -TRACE: no start-up trace on standard output"
"$PY" - "${ORNU_SOURCE_ROOT:?}/README.md" <<'PYEOF' || fail=1
import re, sys
text = ' '.join(open(sys.argv[1]).read().split())
m = re.search(r"No program takes `-trace` or `-TRACE`:.*?(?=Settings may be given)", text)
if not m:
    sys.exit("FAIL: the README's sentence on -trace and -TRACE is missing")
said = m.group(0)
for opt, err in (('-trace', 'trace_err.txt'), ('-TRACE', 'TRACE_err.txt')):
    lines = open(err).read().splitlines()
    warning = [l.split(': ', 1)[1] for l in lines if l.startswith('Warning PLIV_ParseInput_basics_eng: ')]
    if len(warning) != 1 or '`%s` prints `%s`' % (opt, warning[0]) not in said:
        sys.exit('FAIL: the README does not quote what Velmora %s prints (%s): %s' % (opt, warning, said))
if 'traces its start-up' not in said.split('`-TRACE` prints')[1]:
    sys.exit('FAIL: the README does not say that -TRACE traces the start-up: ' + said)
PYEOF

# program | a line of its -help, whole
while IFS='|' read -r prog line; do
  [ -z "$prog" ] && continue
  "$BIN/$prog" -help > help.txt 2> /dev/null
  grep -qxF -- "$line" help.txt || bad "$prog -help: no line '$line'"
done <<'EOF'
Velmora|    -i_iv SURF         OpenInventor mesh
Velmora|                       -i_pre ldNUM)
Pammick|                     twosample needs -method shuffle, the others signflip
Quorrel|A matrix needs at least 6 items: 6 subjects in IS-RSA, 6 conditions in
EOF

[ $fail = 0 ] && echo "program_refusal_messages: every refusal and help line as written"
exit $fail
