#!/bin/sh
# The compiled-in option table (runtime/program_option_table.h) is the one
# the option table writer makes from the five programs' help: a program
# that gains or loses an option without the table being regenerated
# (cmake --build BUILD --target program_option_table) fails here.
set -u
W=$(mktemp -d /tmp/program_option_table_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_MESSAGE_COLORIZE=NO ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
B=${ORNU_BIN:?}
"$B/ornu_option_table_writer" "$W/table.h" "$B/Dravik" "$B/Oskern" "$B/Pammick" "$B/Quorrel" "$B/Velmora" ||
  { echo "FAIL: the writer failed"; exit 1; }
for p in Dravik Oskern Pammick Quorrel Velmora; do
  grep -q "^{ \"$p\", \"-" "$W/table.h" || { echo "FAIL: no record for $p"; cat "$W/table.h"; exit 1; }
done
diff "${ORNU_SOURCE_ROOT:?}/runtime/program_option_table.h" "$W/table.h" ||
  { echo "FAIL: runtime/program_option_table.h is out of date: regenerate it"; exit 1; }
exit 0
