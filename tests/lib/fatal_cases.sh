# A table of refused command lines, one case per line of standard input:
#   expected message | arguments
# Each case must end with exit status 1 and the message on standard error.
# The arguments are word-split by the shell (variables of the caller are
# expanded).  Uses $BIN; sets fail=1 on a mismatch.
fatal_cases() {
  while IFS='|' read -r want args; do
    [ -z "$want" ] && continue
    eval "set -- $args"
    "$BIN" "$@" > out.txt 2> err.txt < /dev/null
    rc=$?
    if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt; then
      echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
    fi
  done
}
