#!/bin/sh
# Quorrel option errors of the subject model-series manifest
# (-model_series_subjects), the classic contrasts and the condition and
# dual bootstraps: each case prints its message on standard error and exits
# with status 1 (a table of cases).
set -u
BIN=${ORNU_BIN:?}/Quorrel
W=$(mktemp -d /tmp/quorrel_classic2_options_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0

# Manifests: good (2 subjects x 2 times, header, comments, relative paths),
# and one fault each.
mkdir -p sub
printf 'Subj Time ModelFile   # header\n# comment\n\ns1 A m1A.1D\ns1 B m1B.1D # trailing\ns2 A m2A.1D\ns2 B m2B.1D\n' > sub/good.txt
printf 's1 A a.1D\ns2 A b.1D\ns1 B c.1D\n' > sub/incomplete.txt
printf 's1 A a.1D\ns1 B b.1D\n' > sub/onesubj.txt
printf '# nothing\n' > sub/empty.txt
printf 's1 A a.1D\ns2 A b.1D\n' > sub/onetime.txt
printf 's1 A a.1D\ns1 A b.1D\n' > sub/repeat.txt
printf 's1 A\n' > sub/short.txt
printf 's1 A a.1D extra\n' > sub/extra.txt
printf 's1 A a.1D\ns2 B b.1D\nSubj Time ModelFile\n' > sub/laterheader.txt
"${ORNU_PYTHON:-/usr/bin/python3}" -c "
open('sub/long.txt','w').write('s1 A ' + 'x'*9000 + '\n')
open('sub/longpath.txt','w').write('s1 A ' + 'p'*4095 + 'q'*1100 + '\n')
" || exit 1
printf 'Subj Time ModelFile\ns1 A a.1D\ns1 B b.1D\ns3 A c.1D\ns3 B d.1D\n' > sub/other.txt
printf 'Subj Time ModelFile\ns1 A a.1D\ns1 B b.1D\ns2 A c.1D\ns2 B d.1D\ns3 A e.1D\ns3 B f.1D\n' > sub/three.txt

T="-mask m -dataTable Subj InputFile s1 a.nii s2 b.nii"
C="$T -mode RSA"
# expected message | arguments
. "$ORNU_SOURCE_ROOT/tests/lib/fatal_cases.sh"
fatal_cases <<EOT
Quorrel: use either -model_series or -model_series_subjects, not both|$C -model_series sub/good.txt -model_series_subjects paired sub/good.txt
Quorrel: -model_series_subjects defines the complete ordered model set;|$C -model_mat m x.1D -model_series_subjects paired sub/good.txt
       do not combine it with other model inputs|$C -model_mat m x.1D -model_series_subjects paired sub/good.txt
Quorrel: -model_series_subjects tests each time point separately|$C -model_series_subjects loo sub/good.txt -model_contrast a-b
       contrast/commonality and predictive -loo options are separate estimands|$C -model_series_subjects paired sub/good.txt -model_joint
Quorrel: can't open -model_series_subjects file 'sub/none.txt'|$C -model_series_subjects paired sub/none.txt
Quorrel: -model_series_subjects 'sub/long.txt' line 1 is too long|$C -model_series_subjects paired sub/long.txt
Quorrel: -model_series_subjects 'sub/short.txt' line 1 needs Subj, Time, and ModelFile|$C -model_series_subjects paired sub/short.txt
Quorrel: -model_series_subjects 'sub/extra.txt' line 1 has extra text; fields must be one token|$C -model_series_subjects paired sub/extra.txt
Quorrel: -model_series_subjects 'sub/longpath.txt' line 1 has extra text|$C -model_series_subjects paired sub/longpath.txt
Quorrel: -model_series_subjects 'sub/repeat.txt' repeats Subj s1, Time A|$C -model_series_subjects paired sub/repeat.txt
Quorrel: -model_series_subjects 'sub/onesubj.txt' has 1 subject; need at least 2|$C -model_series_subjects paired sub/onesubj.txt
Quorrel: -model_series_subjects 'sub/empty.txt' has 0 subjects; need at least 2|$C -model_series_subjects paired sub/empty.txt
Quorrel: -model_series_subjects 'sub/onetime.txt' has 1 time point; need at least 2|$C -model_series_subjects paired sub/onetime.txt
Quorrel: -model_series_subjects 'sub/incomplete.txt' is incomplete: 3 rows for 2 subjects x 2 times|$C -model_series_subjects paired sub/incomplete.txt
Quorrel: -model_series_subjects 'sub/laterheader.txt' is incomplete: 3 rows for 3 subjects x 3 times|$C -model_series_subjects paired sub/laterheader.txt
Quorrel: LOO subject-series templates overlap across participants,|$C -model_series_subjects loo sub/good.txt -classic_null subjects
       as independent. Use '-classic_null conditions'.|$C -model_series_subjects loo sub/good.txt -classic_null subjects -bootstrap 20
Quorrel: subject bootstrap is not valid for overlapping LOO|$C -model_series_subjects loo sub/good.txt -bootstrap 20
Quorrel: -save_rdm is not used with -model_series_subjects; the|$C -model_series_subjects paired sub/good.txt -save_rdm q
Quorrel: -model_series_subjects has 3 subjects but the imaging input has 2|$C -model_series_subjects paired sub/three.txt
Quorrel: -model_series_subjects is missing imaging subject 's2'|$C -model_series_subjects paired sub/other.txt
Quorrel: -model_series_subjects contains unexpected subject 's3'|-mask m -mode RSA -dataTable Subj InputFile s1 a.nii s1 b.nii -model_series_subjects paired sub/other.txt
Quorrel: -model_series_subjects is a paired condition-RDM model|$T -model_series_subjects paired sub/good.txt
Quorrel: the first dual-bootstrap contract covers fixed primary|$C -model_series_subjects paired sub/good.txt -bootstrap 20 -cond_bootstrap 20
Quorrel: dual subject x condition bootstrap needs the same number|$C -model_mat m x.1D -bootstrap 20 -cond_bootstrap 30
Quorrel: -cond_bootstrap resamples the condition axis and requires|$T -model_mat m x.1D -cond_bootstrap 30
Quorrel: -cond_group describes -cond_bootstrap samples; also give|$C -model_mat m x.1D -cond_group g.txt
EOT
exit $fail
