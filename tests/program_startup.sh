#!/bin/sh
# The start-up every program runs before its options: when the usage text
# comes (before or after the start-up), whether the version banner is
# printed, whether the command line reaches the command-history log, and
# Pammick's further arguments from standard input after a final -@.
set -u
W=$(mktemp -d /tmp/program_startup_XXXXXX)
trap 'rm -rf "$W"' EXIT
cd "$W" || exit 1
unset ORNU_DONT_LOGFILE ORNU_QUIET_STARTUP ORNU_ECHO_COMMANDLINE
export ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0

# program | arguments | standard input | usage start | banner (yes/no) |
# logged command line (- for none)
while IFS='|' read -r prog args input usage banner logged; do
  [ -z "$prog" ] && continue
  rm -rf home && mkdir home
  printf '%s' "$input" | HOME="$W/home" "${ORNU_BIN:?}/$prog" $args > out.txt 2> err.txt
  rc=$?
  case=" [$prog $args]"
  [ $rc = 0 ] || { echo "FAIL$case: status $rc"; cat err.txt; fail=1; }
  head -c 200 out.txt | grep -q "$usage" || { echo "FAIL$case: no usage text"; fail=1; }
  if grep -q "^++ $prog: ORNU version=" err.txt; then got=yes; else got=no; fi
  [ "$got" = "$banner" ] || { echo "FAIL$case: banner $got, wanted $banner"; fail=1; }
  if [ "$logged" = - ]; then
    [ -e home/.ornu.log ] && { echo "FAIL$case: logged"; cat home/.ornu.log; fail=1; }
  else
    n=$(grep -c "^\[.*\] $logged\$" home/.ornu.log 2> /dev/null)
    [ "$n" = 1 ] && [ "$(wc -l < home/.ornu.log)" = 1 ] ||
      { echo "FAIL$case: log wanted \"$logged\""; cat home/.ornu.log 2> /dev/null; fail=1; }
  fi
done <<EOT
Quorrel|||Usage: Quorrel|no|-
Quorrel|-help||Usage: Quorrel|yes|Quorrel -help
Dravik|||Usage: Dravik|no|-
Dravik|-help||Usage: Dravik|yes|Dravik -help
Pammick|||Usage: Pammick|yes|Pammick
Pammick|-help||Usage: Pammick|yes|Pammick -help
Pammick|-@|-help|Usage: Pammick|yes|Pammick -help
Oskern|||Oskern: labeled|no|-
Oskern|-quiet -h||Oskern: labeled|no|-
EOT

# ORNU_QUIET_STARTUP drops the banner; the usage text stays.
ORNU_QUIET_STARTUP=YES HOME="$W" "$ORNU_BIN/Pammick" -help > out.txt 2> err.txt
grep -q "ORNU version=" err.txt && { echo "FAIL quiet start-up printed the banner"; fail=1; }
grep -q "Usage: Pammick" out.txt || { echo "FAIL quiet start-up lost the usage text"; fail=1; }

# Order on standard error: Quorrel logs (and echoes) its command line before
# the banner; Pammick prints the banner before it reads -@ and logs.
for prog in Quorrel Pammick; do
  ORNU_ECHO_COMMANDLINE=YES HOME="$W" "$ORNU_BIN/$prog" -help > /dev/null 2> err.txt
  first=$(head -n 1 err.txt)
  case $prog in
    Quorrel) want="+++++===== Quorrel -help" ;;
    Pammick) want="++ Pammick: ORNU version=" ;;
  esac
  case "$first" in "$want"*) ;; *) echo "FAIL $prog: first line \"$first\", wanted \"$want\""; fail=1 ;; esac
done

# A closed output pipe ends a program quietly, as a broken pipe ends any
# program: no "Fatal Signal" message and no crash log.
for prog in Quorrel Pammick Velmora Dravik Oskern; do
  rm -rf home && mkdir home
  HOME="$W/home" "${ORNU_PYTHON:-/usr/bin/python3}" - "$ORNU_BIN/$prog" > err.txt 2>&1 <<'PY'
import os, signal, subprocess, sys
r, w = os.pipe()
os.close(r)  # the reader is gone before the first line is written
p = subprocess.run([sys.argv[1], '-help'], stdout=w, stderr=subprocess.PIPE, text=True)
sys.stdout.write(p.stderr)
sys.exit(0 if p.returncode in (0, -signal.SIGPIPE) else 9)
PY
  rc=$?
  [ $rc = 0 ] || { echo "FAIL $prog -help into a closed pipe: status $rc"; cat err.txt; fail=1; }
  grep -q -e "Fatal Signal" -e "Program Death" err.txt && { echo "FAIL $prog: a closed pipe reported as a crash"; fail=1; }
  [ -e home/.ornu.crashlog ] && { echo "FAIL $prog: a closed pipe wrote a crash log"; fail=1; }
done

[ $fail = 0 ] && echo "program_startup: all start-ups as specified"
exit $fail
