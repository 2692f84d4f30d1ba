#!/bin/sh
# Text tables read from a named pipe or from standard input: a writer that
# never ends stops the run at the byte limit (256 MiB of text, or a table of
# that many bytes of values, or data-table rows that cost that much memory)
# with an error naming the pipe, status 1 and no crash, instead of filling
# the memory; a named pipe that nobody writes is refused after the readers'
# wait, naming it; a pipe that ends is read as a file.
set -u
Q=${ORNU_BIN:?}/Quorrel
O=$ORNU_BIN/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/table_pipe_inputs_XXXXXX)
writers=""
trap 'for p in $writers; do kill $p 2> /dev/null; done; rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py" make "$W" > /dev/null || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# What a writer writes: "comments", a first row and then comment lines for
# ever; "short", a row of 10,000 values and then rows that begin with text
# (each filled out to 10,000 zeros) for ever; "rows", rows of one letter for
# ever (as `yes x`); "matrix", a 6 x 6 similarity matrix, and the end;
# "table_KIND": a data table's header (Subj InputFile), then what KIND
# writes; "none": nobody opens the pipe.
cat > writer.py <<'EOF'
import sys
kind = sys.argv[1]
try:
    if kind.startswith('table_'):
        sys.stdout.write('Subj InputFile\n')
        kind = kind[len('table_'):]
    if kind == 'comments':
        sys.stdout.write('1 1 1 1 1 1\n')
        while True:
            sys.stdout.write('# ' + 'x' * 65000 + '\n')
    elif kind == 'rows':
        while True:
            sys.stdout.write('x\n' * 4096)
    elif kind == 'short':
        sys.stdout.write(' '.join(['1'] * 10000) + '\n')
        while True:
            sys.stdout.write('x\n' * 1000)
    else:
        for i in range(6):
            sys.stdout.write(' '.join('1' if i == j else str(0.1 * ((i * j) % 5)) for j in range(6)) + '\n')
except BrokenPipeError:
    pass
EOF

# Oskern's study: 3 subjects x 3 conditions, one 4 x 3 matrix each.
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
rm osk/d/m2.1D

QARGS="-mask atlas.nii -dataTableFile table.txt -nperm 10 -seed 1 -progress off"
OARGS="-dataTable osk/d/tab.txt -time_axis osk/time.txt -feature_axis osk/feat.txt -metric corr"
# case | writer | the pipe: a FIFO's name, or - for standard input | program and options (PIPE: the
# pipe's name) | status | the message
while IFS='|' read -r name kind fifo cmd want msg; do
  [ -z "$name" ] && continue
  rm -rf o.* o+orig.* osk/out/* "$fifo"
  if [ "$fifo" = - ]; then
    # a run before the fix filled the memory or read for ever: the time limit tells
    "$PY" writer.py "$kind" | timeout 300 $cmd > out.txt 2> err.txt
    rc=$?
  else
    mkfifo "$fifo" || exit 1
    if [ "$kind" != none ]; then
      "$PY" writer.py "$kind" > "$fifo" &
      writers="$writers $!"
    fi
    eval "timeout 300 $(echo "$cmd" | sed "s|PIPE|$fifo|g")" > out.txt 2> err.txt
    rc=$?
  fi
  [ $rc = "$want" ] || bad "$name: status $rc, wanted $want: $(tail -3 err.txt)"
  [ -n "$msg" ] && { grep -qF -- "$msg" err.txt || bad "$name: no '$msg' in: $(tail -3 err.txt)"; }
  grep -q -e "Program Death" -e "Fatal Signal" -e "bad_alloc" -e "AddressSanitizer" err.txt &&
    bad "$name: a crash: $(head -5 err.txt)"
done <<EOF
endless FIFO, -model_mat|comments|m.fifo|$Q $QARGS -model_mat k PIPE -prefix o|1|** ERROR: named pipe m.fifo is not read: it holds more than 268435456 bytes
endless standard input, -model_mat|comments|-|$Q $QARGS -model_mat k stdin -prefix o|1|** ERROR: mri_read_1D_pipe: standard input is not read: it holds more than 268435456 bytes
short rows on standard input|short|-|$Q $QARGS -model_mat k stdin -prefix o|1|standard input is not read: its table holds more than 67108864 values
endless FIFO, Oskern InputFile|comments|osk/d/m2.1D|$O $OARGS -prefix osk/out/r|1|** ERROR: named pipe osk/d/m2.1D is not read: it holds more than 268435456 bytes
endless FIFO, -dataTableFile|table_comments|t.fifo|$Q -mask atlas.nii -dataTableFile PIPE -nperm 10 -seed 1 -progress off -prefix o|1|named pipe t.fifo is not read: it holds more than 268435456 bytes
short rows on a FIFO, -dataTableFile|table_rows|t.fifo|$Q -mask atlas.nii -dataTableFile PIPE -nperm 10 -seed 1 -progress off -prefix o|1|named pipe t.fifo is not read: its rows would take more than 268435456 bytes of memory
a FIFO nobody writes, -dataTableFile|none|t.fifo|$Q -mask atlas.nii -dataTableFile PIPE -nperm 10 -seed 1 -progress off -prefix o|1|named pipe t.fifo is not read: nothing was written to it within 2000 ms
a FIFO that ends, -model_mat|matrix|m.fifo|$Q $QARGS -model_mat k PIPE -prefix o|0|
EOF

[ $fail = 0 ] && echo "table_pipe_inputs: every endless pipe stopped with its name"
exit $fail
