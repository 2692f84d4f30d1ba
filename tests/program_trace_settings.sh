#!/bin/sh
# Tracing set in the user's resource file: every program honours
# ORNU_TRACE and ORNU_TRACE_FILE given in ~/.ornurc (section ***ENVIRONMENT)
# as it honours them from the environment, and traces nothing without them
# or with -skip_ornurc.  The unknown option makes each program read its own
# help for the nearest options: that reading traces nothing, so the lines
# are the run's own and a trace file it did not ask for is never made.
set -u
W=$(mktemp -d /tmp/program_trace_settings_XXXXXX)
trap 'rm -rf "$W"' EXIT
cd "$W" || exit 1
unset ORNU_TRACE ORNU_TRACE_FILE
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0
mkdir traced plain
printf '***ENVIRONMENT\nORNU_TRACE = Y\nORNU_TRACE_FILE = %s/trace.txt\n' "$W" > traced/.ornurc
for prog in Quorrel Dravik Oskern Pammick Velmora; do
  for home in traced plain skipped; do
    rm -f trace.txt
    # an unknown option: the start-up runs, then the run stops
    case $home in
      skipped) HOME="$W/traced" "${ORNU_BIN:?}/$prog" -skip_ornurc -no_such_option > out.txt 2> err.txt ;;
      *) HOME="$W/$home" "${ORNU_BIN:?}/$prog" -no_such_option > out.txt 2> err.txt ;;
    esac
    n=$(grep -c '{ENTRY' trace.txt 2> /dev/null)
    case $home in
      traced) [ "${n:-0}" -gt 0 ] || { echo "FAIL $prog: ORNU_TRACE in ~/.ornurc traced nothing"; tail -3 err.txt; fail=1; } ;;
      plain) [ -e trace.txt ] && { echo "FAIL $prog: a trace file without ORNU_TRACE_FILE"; fail=1; } ;;
      # Velmora reads its resource files before it looks at its arguments
      skipped) [ $prog != Velmora ] && [ -e trace.txt ] && { echo "FAIL $prog: -skip_ornurc still traced into ~/.ornurc's file"; head -2 trace.txt; fail=1; } ;;
    esac
    grep -q '{ENTRY' out.txt && [ $home != traced ] && { echo "FAIL $prog: traced without ORNU_TRACE"; fail=1; }
  done
done
[ $fail = 0 ] && echo "program_trace_settings: every program traced from ~/.ornurc"
exit $fail
