#!/usr/bin/python3
"""Expected plotting hints of a Quorrel run in the ordinary table form.

  quorrel_summary_oracle.py hints STDOUT PREFIX EFFECT_WORD MODELS [SAVE_RDM [FIXED]]

MODELS is a comma list of model names in model order, EFFECT_WORD "r" or
"b"; SAVE_RDM the -save_rdm prefix ("-" for none) and FIXED the comma list
of the models that have one matrix for every location (default: all).  The
awk column of each model is looked up by its column name in PREFIX.rsa.1D
(so the printed column is checked against the real table layout) and the
mean is recomputed from that column.  The printed commands are compared
with the expected text exactly, except that the two printed means are
compared as numbers.  Exit status 1 on a difference.
"""
import re
import sys

import numpy as np


def read_report(path):
    with open(path) as f:
        lines = f.read().splitlines()
    header = [ln for ln in lines if ln.startswith("#")]
    cols = header[-1][1:].split()
    data = [ln.split() for ln in lines if not ln.startswith("#") and ln.strip()]
    return cols, data


def expected_hints(prefix, ew, models, save_rdm, fixed, cols, data):
    table = "%s.rsa.1D" % prefix
    out = ["\n++ Quorrel: some skerrow.py commands to visualize the output --\n"]
    means, xs = [], []
    for m in models:
        col = cols.index("%s_%s" % (m, ew)) + 1  # fields counted from 1
        vals = np.array([float(r[col - 1]) for r in data])
        means.append(vals.mean() if len(vals) > 1 else vals.sum())
        x = "%s_%s_%s.1D" % (prefix, m, ew)
        xs.append(x)
        out.append("\n   # %s across ROIs\n   grep -v '^#' %s | awk '{print $%d}' > %s\n"
                   "   skerrow.py -histogram -vline 0 -vline_hl MEAN4 'mean MEAN3' \\\n"
                   "             -xlabel %s_%s -title '%s: %s across ROIs' \\\n"
                   "             -prefix %s_hist_%s.png -infiles %s\n"
                   % (m, table, col, x, m, ew, m, ew, prefix, m, x))
    if len(models) >= 2:
        a, b = models[0], models[1]
        out.append("\n   # %s vs %s effect, across ROIs (extracted above)\n"
                   "   skerrow.py -scatter -diagonal -xfile %s -xlabel %s_%s \\\n"
                   "             -ylabels %s_%s -prefix %s_compare_%s_vs_%s.png \\\n"
                   "             -infiles %s\n" % (a, b, xs[0], a, ew, b, ew, prefix, a, b, xs[1]))
    if save_rdm is None:
        out.append("\n   (add '-save_rdm QQQ' to also get commands for the RDM heatmaps)\n")
    else:
        for m in models:
            if m in fixed:
                out.append("\n   # model RDM: %s\n   skerrow.py -heat -title 'model: %s' -prefix %s_model_%s.png \\\n"
                           "             -infiles %s\n" % (m, m, prefix, m, "%s_model_%s.1D" % (save_rdm, m)))
            else:
                out.append("\n   # model RDM: %s varies by ROI; no single model RDM file was written\n" % m)
        lab = int(data[0][0])
        out.append("\n   # neural RDM, ROI %d (repeat for other ROIs' %s_roi####.1D files)\n"
                   "   skerrow.py -heat -zerocenter -cbar Reds_and_Blues_Inv \\\n"
                   "             -title 'neural RDM, ROI %d' -prefix %s_neural_roi%04d.png \\\n"
                   "             -infiles %s\n" % (lab, save_rdm, lab, prefix, lab, "%s_roi%04d.1D" % (save_rdm, lab)))
    out.append("\n")
    return "".join(out), means


def check_hints(stdout, prefix, ew, models, save_rdm, fixed):
    cols, data = read_report(prefix + ".rsa.1D")
    want, means = expected_hints(prefix, ew, models, save_rdm, fixed, cols, data)
    with open(stdout) as f:
        text = f.read()
    start = text.find("\n++ Quorrel: some skerrow.py")
    if start < 0:
        print("FAIL no plotting hints in %s" % stdout)
        return 1
    got = text[start:]
    # Stage 5 prints nothing on standard output after the hints.
    pat = re.compile(r"-vline_hl (\S+) 'mean (\S+)'")
    printed = pat.findall(got)
    fail = 0
    if len(printed) != len(means):
        print("FAIL %d histogram commands for %d models" % (len(printed), len(means)))
        return 1
    for (m4, m3), mean, name in zip(printed, means, models):
        if abs(float(m4) - mean) > 1e-4 * max(1.0, abs(mean)) or abs(float(m3) - mean) > 6e-4:
            print("FAIL mean of %s printed as %s / %s, expected %.6f" % (name, m4, m3, mean))
            fail = 1
    if pat.sub("-vline_hl MEAN4 'mean MEAN3'", got) != want:
        print("FAIL plotting hints differ:\n--- got\n%s--- want\n%s" % (got, want))
        fail = 1
    return fail


def main(argv):
    if len(argv) >= 6 and argv[1] == "hints":
        models = argv[5].split(",")
        save_rdm = argv[6] if len(argv) > 6 and argv[6] != "-" else None
        fixed = argv[7].split(",") if len(argv) > 7 else models
        return check_hints(argv[2], argv[3], argv[4], models, save_rdm, fixed)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
