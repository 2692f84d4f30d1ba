#!/bin/sh
# The account's "Assumptions per program" (docs/methods.md) has one line per
# assumption per program, and each program's -help says the same in short
# under its heading on what the tests assume: every assumption of the table
# below is in both, and neither holds a line the table lacks.
set -u
BIN=${ORNU_BIN:?}
ROOT=${ORNU_SOURCE_ROOT:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
exec "$PY" - "$BIN" "$ROOT/docs/methods.md" <<'PYEOF'
import re, subprocess, sys

binp, methods = sys.argv[1], sys.argv[2]
# program: one (words of the -help, words of the account) per assumption, in the account's order
TABLE = {
    "Pammick": [("Independent samples", "Independent samples"),
                ("Sign flips (one-sample and paired tests", "Sign flips (one-sample, paired"),
                ("The pooled two-sample test: both groups one spread", "The pooled two-sample test: both groups one spread"),
                ("a value of exactly 0 is taken as a value", "a value of exactly 0 is taken as a value")],
    "Dravik": [("Independent subjects (-nboot, -nperm, the condition test)", "Independent subjects (`-nboot`, `-nperm`, the condition test)"),
               ("-nboot: at least 6 subjects a group", "`-nboot`: groups of at least 6 subjects"),
               ("-nperm: subjects exchangeable between the groups", "`-nperm`: subjects exchangeable between the groups"),
               ("The condition test: each subject's two conditions exchangeable where nothing differs between them", "The condition test: each subject's two conditions exchangeable where nothing differs between them"),
               ("-temporal_null, -edges_nnull: noise stationary in time", "`-temporal_null`, `-edges_nnull`: noise stationary in time"),
               ("The region table of -atlas is descriptive", "The region table of `-atlas`: descriptive"),
               ("Data for every subject at every voxel", "A subject whose series at a voxel is flat")],
    "Quorrel": [("Independent subjects, for every null and interval", "Independent subjects (every null and interval)"),
                ("IS-RSA relabellings and -loo: subjects exchangeable", "IS-RSA relabellings and `-loo`: subjects exchangeable"),
                ("-null timeshift and phase: noise stationary in time", "IS-RSA `-null timeshift` and `phase`: noise stationary in time"),
                ("Classic RSA's sign flips: each subject's value symmetric about 0", "Classic RSA's sign flips: each subject's value symmetric about 0"),
                ("Classic RSA on one estimate a condition, where a model is read as one of the patterns' shape: every condition as strong as the others", "Classic RSA on one estimate a condition, where a model is read as one of the patterns' shape: every condition as strong as the others"),
                ("-classic_null conditions: every condition as noisy as the others", "`-classic_null conditions`: exchangeable conditions"),
                ("Classic RSA with -neural_metric euclid", "Classic `-neural_metric euclid`"),
                ("every condition as clear as the others (equal signal-to-noise)", "every condition as clear as the others (equal signal-to-noise)"),
                ("Classic fitted superiority contrasts", "Classic fitted superiority contrasts"),
                ("-bootstrap: a group at least the size its limits were measured from", "`-bootstrap`: a group at least the size its limits were measured from"),
                ("-cond_bootstrap: enough conditions", "`-cond_bootstrap`: its coverage depends on the number of conditions"),
                ("Data for every subject at every location", "Data for every subject at every location")],
    "Oskern": [("-temporal_null subjects: independent subjects", "Independent subjects (`-temporal_null subjects`)"),
               ("fits symmetric about 0: corr, cosine and euclid need 3 features a condition", "Subject sign flips: every fit symmetric about 0"),
               ("-temporal_null conditions: every condition as noisy as the others", "`-temporal_null conditions`: exchangeable conditions"),
               ("-metric euclid, corr and cosine, under either null: every condition mean as noisy", "`-metric euclid`, `corr` and `cosine`, under either null: every condition mean as noisy"),
               ("every condition as clear as the others (equal signal-to-noise)", "every condition as clear as the others (equal signal-to-noise)"),
               ("Every statistic over subjects: data for every subject at every window", "Data for every subject at every window")],
    "Velmora": [("The map is Gaussian noise of the simulated smoothness", "The map: Gaussian noise of the simulated smoothness"),
                ("Enough simulations for the smallest p thresholds", "Enough simulations for the smallest p thresholds")],
}
flat = lambda t: re.sub(r"\s+", " ", t).strip()
text = open(methods).read()
section = text[text.index("## Assumptions per program"):]
bad = 0
for prog, rows in TABLE.items():
    help_text = subprocess.run([binp + "/" + prog, "-help"], capture_output=True, text=True).stdout
    m = re.search(r"(What the tests assume|WHAT THE TESTS ASSUME|WHAT THE TABLES ASSUME).*?\n\n", help_text, re.S)
    if not m:
        print("FAIL %s: -help has no section on what the tests assume" % prog)
        bad = 1
        continue
    hsec = flat(m.group(0))
    a = re.search(r"\n%s\n(.*?)(\n\n|\Z)" % prog, section, re.S)
    bullets = [flat(b) for b in re.split(r"\n- ", "\n" + a.group(1)) if b.strip()] if a else []
    if len(bullets) != len(rows):
        print("FAIL %s: the account has %d assumption lines, the table %d" % (prog, len(bullets), len(rows)))
        bad = 1
    for h, acc in rows:
        if flat(h) not in hsec:
            print("FAIL %s: -help lacks the assumption '%s'" % (prog, h))
            bad = 1
        if not any(flat(acc) in b for b in bullets):
            print("FAIL %s: the account lacks the assumption '%s'" % (prog, acc))
            bad = 1
sys.exit(bad)
PYEOF
