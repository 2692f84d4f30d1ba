#!/bin/sh
# Velmora's command line: help, version, every option and cross-option
# error with its exact message and exit status 1, the advisories, and the
# output-name rule checked before any work (a table of cases).
set -u
BIN="${ORNU_BIN:?}/Velmora"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=3
unset ORNU_DECONFLICT
fail=0

# Help and version go to standard output with status 0.
"$BIN" > help.txt 2> err.txt; rc=$?
[ $rc = 0 ] && head -1 help.txt | grep -qx "Velmora - native surface cluster simulation and alpha tables" \
  && grep -qx "Version: 0.3.0" help.txt && grep -qx "Date:    20 Aug 2026" help.txt \
  || { echo "FAIL: bare name ($rc)"; fail=1; }
for h in -help -h; do
  "$BIN" -niter 5 $h -bogus > h.txt 2>&1; rc=$?
  { [ $rc = 0 ] && cmp -s h.txt help.txt; } || { echo "FAIL: $h ($rc)"; fail=1; }
done
for v in -ver -version; do
  out=$("$BIN" -seed 18446744073709551615 -rmm 2.5 $v -bogus 2>&1); rc=$?
  [ $rc = 0 ] && [ "$out" = "Velmora 0.3.0" ] || { echo "FAIL: $v ($rc) [$out]"; fail=1; }
done
# The help text is part of the contract: byte for byte as documented.
cmp -s help.txt "${ORNU_SOURCE_ROOT:?}/programs/Velmora/tests/velmora_help.txt" \
  || { echo "FAIL: help text differs from programs/Velmora/tests/velmora_help.txt"; fail=1; }

printf '0 1 0.5\n1 0.8 0.4\n' > table.acf
printf '0.6 3 8\n# fit a=0.6 b=3 c=8\n' > plain_then_comment.acf
printf '# header\n\n  1.5 3 8\n' > out_of_range.acf
printf '1 0.8 0.4\n# a=0.7 b=2.5 c=6\n' > comment_later.acf
printf '0.6 inf 8\n' > infinite.acf
printf '# a=0.6 b=1e400 c=8\n' > overflow.acf
# Outputs that already exist: a run that passes every check stops at them.
for f in Velmora.1sided.1D D.legacy.1D E.2sided.1D F.acfdebug.1D G.bisided.max.area.0.01 H.1sided.zarl; do
  echo keep > $f
done

# A prefix whose output names pass the longest file name the system takes
# is refused with the others, before any work (not at the renames after the
# simulations).
LONG=$(printf '%0250d' 0)

# status | message on standard error ("!" before it: must not appear) | arguments
while IFS='|' read -r want_rc want args; do
  [ -z "$want_rc" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  case "$want" in
    !*) if grep -qF -- "${want#!}" err.txt; then bad=1; else bad=0; fi ;;
    *) if grep -qF -- "$want" err.txt; then bad=0; else bad=1; fi ;;
  esac
  if [ $rc != "$want_rc" ] || [ $bad = 1 ]; then
    echo "FAIL [$args]: status $rc, wanted $want_rc and \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
1|** FATAL ERROR: Need a dataset after -vol_mask|-vol_mask
1|Need a dataset after -surf_mask|-surf_mask
1|Need a value after -target_fwhm|-target_fwhm
1|Need a value after -blur|-blur
1|Illegal value '4mm' after -blur|-blur 4mm
1|Need a value after -sigma|-sigma
1|Illegal value 'inf' after -sigma|-sigma inf
1|Need a value after -Niter|-Niter
1|Illegal value '2.5' after -Niter|-Niter 2.5
1|Need a value after -max_smooth_niter|-max_smooth_niter
1|Illegal value '' after -max_Niter|-max_Niter ''
1|Need a value after -niter|-niter
1|Illegal value '99999999999' after -niter|-niter 99999999999
1|Need a value after -itersize|-itersize
1|Illegal value '1e3' after -itersize|-itersize 1e3
1|Need a value after -rmm|-rmm
1|Illegal value 'x' after -rmm|-rmm x
1|Need a value after -seed|-seed
1|-seed cannot be negative|-seed -5
1|Need a value after -seed|-seed -niter 5
1|Illegal -seed value '18446744073709551616'|-seed 18446744073709551616
1|Illegal -seed value '12x'|-seed 12x
1|Illegal -seed value ' -5'|-seed ' -5'
1|Need a value after -nthreads|-nthreads
1|Illegal value 'two' after -nthreads|-nthreads two
1|Need a value after -prefix|-prefix
1|Need a value after -prefix|-prefix -v6
1|Need a dataset after -surf_mask|-surf_mask -blur 6
1|Need a dataset after -vol_mask|-vol_mask -niter 5
1|Need a filename after -acf_file|-acf_file -LOTS
1|Need a value after -map_func|-map_func -prefix x
1|No values after -pthr|-pthr -niter 5
1|No values after -pval|-pval
1|Illegal value '.6' after -pthr|-pthr .01 .6
1|Illegal value '0' after -pval|-pval 0
1|Illegal value 'nan' after -pthr|-pthr nan
1|Illegal value '.7' after -athr|-athr .7
1|No values after -athr|-athr -LOTS
1|Need three values (a b c) after -acf|-acf .5 2
1|Need three values (a b c) after -acf|-ACF
1|Illegal value 'b' after -acf b|-acf .5 b 3
1|-acf a must lie in [0,1]; got 1.2|-acf 1.2 2 3
1|-acf b and c must be positive|-acf .5 0 3
1|-acf b and c must be positive|-ACF .5 2 -3
1|Need a filename after -acf_file|-acf_file
1|Could not read ACF parameters from table.acf|-acf_file table.acf
1|Could not read ACF parameters from out_of_range.acf|-acf_file out_of_range.acf
1|Could not read ACF parameters from infinite.acf|-acf_file infinite.acf
1|Could not read ACF parameters from overflow.acf|-acf_file overflow.acf
1|Could not read ACF parameters from missing.acf|-acf_file missing.acf
1|Can't read /dev/zero: it is a device, not a regular file|-acf_file /dev/zero
1|Can't read /: it is a directory, not a file|-acf_file /
1|Need a value after -acf_nbasis|-acf_nbasis
1|-acf_nbasis must be between 2 and 16|-acf_nbasis 17
1|-acf_nbasis must be between 2 and 16|-acf_nbasis 1
1|Need a value after -acf_radius|-acf_radius
1|Need a value after -map_func|-map_func
1|Need a value after -f_steps|-nsteps
1|Illegal value 'ten' after -f_steps|-nsteps ten
1|Unknown option '-bogus'|-niter 5 -bogus
1|Unknown option '-trace'|-trace
1|Unknown option '-novolreg'|-novolreg
1|Unknown option 'stray'|stray
1|-compat and -fixed are mutually exclusive|-compat -fixed
1|-Niter applies to -fixed; omit it with -compat|-compat -Niter 5
1|-blur applies to -compat; omit it with -fixed|-fixed -sigma 1 -Niter 3 -blur 6
1|-target_fwhm applies to -compat; omit it with -fixed|-sigma 1 -Niter 3 -target_fwhm 6
1|-blur applies to -compat; omit it with -acf|-acf .5 2 3 -blur 6
1|-niter, -itersize, and -max_Niter must be positive|-niter 0
1|-niter, -itersize, and -max_Niter must be positive|-itersize -1
1|-niter, -itersize, and -max_Niter must be positive|-max_Niter 0
1|-rmm must be positive or a negative integer edge count|-rmm 0
1|-rmm must be positive or a negative integer edge count|-rmm -1.5
1|-f_steps must be positive|-f_steps 0
1|-nthreads cannot be negative|-nthreads -1
1|-fixed requires both -sigma S and -Niter K|-Niter 5
1|-fixed requires both -sigma S and -Niter K|-fixed -sigma 1
1|-fixed requires both -sigma S and -Niter K|-fixed -sigma 1 -Niter -3
1|Output file exists: E.2sided.1D|-acf .5 2 3 -Niter -3 -prefix E
1|Illegal value '1000000000' after -Niter: a pass count up to 100000 (a larger -sigma needs fewer passes)|-fixed -sigma 1 -Niter 1000000000
1|Illegal value '1000000000' after -max_Niter: a pass count from 1 to 100000|-max_Niter 1000000000
1|Illegal value '100001' after -max_smooth_niter: a pass count|-max_smooth_niter 100001
1|!Illegal value|-fixed -sigma 1 -Niter 100000 -prefix D
1|-fixed requires both -sigma S and -Niter K|-fixed -sigma 0 -Niter 3
1|-fixed requires both -sigma S and -Niter K|-sigma -2 -Niter 3
1|!Illegal value|-compat -sigma 0 -prefix D
1|Output file exists: E.2sided.1D|-acf 0.5 2 3 -acf_radius 0 -prefix E
1|Output file exists: E.2sided.1D|-acf 0.5 2 3 -acf_radius -5 -prefix E
1|Illegal value 'x' after -acf_radius|-acf_radius x
1|-compat requires -target_fwhm > 0|-blur 0
1|-acf is its own smoothing mode; do not combine it with -compat or -fixed|-acf .5 2 3 -fixed
1|-acf is its own smoothing mode; do not combine it with -compat or -fixed|-compat -acf_file comment_later.acf
1|Volume mode requires -vol_mask|-on_surface no
1|Output file exists: Velmora.1sided.1D|-on_surface no -vol_mask m.nii
1|Output file exists: Velmora.1sided.1D|-spec x.spec -surf_A lh -surf_B rh -sv anat+orig -niter 5 -i_gii lh.gii -surf_mask m.1D
1|Illegal output prefix|-prefix 'a;b'
1|Output directory no_dir does not exist|-prefix no_dir/run
1|cannot write '$LONG.1sided.1D': File name too long|-prefix $LONG
1|cannot write '$LONG.legacy.max.area.0.01': File name too long|-prefix $LONG -legacy_sided -maxarea_1D
1|Output file exists: Velmora.1sided.1D|-rmm -3
1|Output file exists: Velmora.1sided.1D|-rmm 2.5 -on_surface -niter 1000
1|Output file exists: Velmora.1sided.1D|-vol_mask m.nii -on_surface
1|Output file exists: Velmora.1sided.1D|-seed 18446744073709551615 -pthr .01 .05 .001
1|Output file exists: D.legacy.1D|-prefix D
1|Output file exists: D.legacy.1D|-prefix D -legacy_sided
1|!Output file exists|-prefix D -fixed -sigma 1 -Niter 3
1|!Output file exists|-prefix D -acf .5 2 3
1|!Output file exists|-prefix D -1sided -bisided -2sided
1|!Output file exists|-prefix D -overwrite
1|Output file exists: E.2sided.1D|-prefix E -acf_file plain_then_comment.acf
1|Output file exists: E.2sided.1D|-prefix E -acf_file comment_later.acf -acf_nbasis 16
1|Output file exists: F.acfdebug.1D|-prefix F -acf 0 1 2 -verbose
1|!Output file exists|-prefix F -acf 1 2 2
1|Output file exists: G.bisided.max.area.0.01|-prefix G -maxarea_1D
1|!Output file exists|-prefix G -maxarea_1D -pthr .02
1|Output file exists: H.1sided.zarl|-prefix H -zarl_only
1|!Output file exists|-prefix H
1|Only 5.0 expected simulations in the smallest alpha tail (0.01); consider at least 1000 simulations|-niter 500
1|!expected simulations in the smallest alpha tail|-niter 1000
1|Only 2.0 expected simulations in the smallest alpha tail (0.02); consider at least 500 simulations|-niter 100 -athr .05 .02
1|++ Threads: up to 8 workers; results do not depend on the number|-nthreads 8
1|++ Threads: up to 1 worker; results|-nthreads 1
1|++ Threads: up to 3 workers|-niter 1000 -nthreads 0
1|!++ Threads:|-quiet
1|-maxarea_1D: p thresholds|-maxarea_1D -pthr .0500001 .05000012
EOT

# Nothing was replaced or written by any refused run.
for f in Velmora.1sided.1D D.legacy.1D E.2sided.1D F.acfdebug.1D G.bisided.max.area.0.01 H.1sided.zarl; do
  [ "$(cat $f)" = keep ] || { echo "FAIL: $f was changed"; fail=1; }
done
[ -z "$(ls -A | grep -v -e '\.acf$' -e '^Velmora\.1sided\.1D$' -e '^[DEFGH]\.' -e '\.txt$' -e '^\.ornu')" ] \
  || { echo "FAIL: unexpected files:"; ls -A; fail=1; }
exit $fail
