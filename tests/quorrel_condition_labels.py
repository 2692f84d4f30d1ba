#!/usr/bin/python3
"""Inputs whose condition labels disagree, end to end through Quorrel.

Usage: quorrel_condition_labels.py BINDIR WORKDIR CASE
  classic   K-brick subjects without a condition line whose sub-bricks hold
            the conditions in orders of their own: each is taken into the
            first subject's order by its labels (r equals that of the same
            data written in one order; the log and the report's condition
            line say so), and a subject whose labels cannot be matched is
            refused, naming it
  runwise   -runwiseTable runs whose labels disagree within and between
            subjects: classic RSA takes each run by its labels (r equals the
            run in one order), second-order IS-RSA refuses, naming the run
  isrsa     IS-RSA -featuretype rdm subjects whose labels disagree: refused,
            naming the first
  comment   a -model_series manifest without a condition line whose comment
            holds every condition label of the run ("# condition order:",
            "# condtion_order:", "# labels:", a full-width colon, a bare
            list, the labels beside other words): refused, naming the line;
            the condition line, comments beside it and prose without every
            label are read
  runs      an IS-RSA repeated-run table says the subject order it gives a
            -model_mat
Each fixture is made here; Quorrel runs with an argument vector.
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
K, V, R = 6, 8, 2
LABELS = ["face", "body", "hand", "car", "tool", "house"]
CAT = np.array([0, 0, 0, 1, 1, 1])


def nifti_labelled(path, vol, labels):
    """A NIfTI dataset whose sub-brick labels ride in the attribute extension
    that the dataset reader takes them from."""
    xml = ("<?xml version='1.0' ?>\n<ORNU_attributes\n  ni_form=\"ni_group\" >\n<ORNU_atr\n"
           "  ni_type=\"String\"\n  ni_dimen=\"1\"\n  atr_name=\"BRICK_LABS\" >\n \"%s\"\n</ORNU_atr>\n"
           "</ORNU_attributes>\n" % "~".join(labels))
    img = nib.Nifti1Image(np.asarray(vol, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    img.header.extensions.append(nib.nifti1.Nifti1Extension(4, xml.encode() + b"\0"))
    nib.save(img, path)


def number(text):
    try:
        return float(text)
    except ValueError:  # a label column
        return np.nan


def quorrel(bindir, work, argv, prefix="r"):
    r = subprocess.run([os.path.join(bindir, "Quorrel")] + argv + ["-prefix", prefix + ".nii", "-no_dset",
                                                                    "-overwrite"],
                       cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode not in (0, 1) or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)
    table, header = None, []
    if r.returncode == 0:
        with open(os.path.join(work, prefix + ".nii.rsa.1D")) as f:
            lines = f.read().splitlines()
        header = [ln for ln in lines if ln.startswith("#")]
        names = header[-1][1:].split()
        rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
        table = {nm: np.array([number(v[k]) for v in rows]) for k, nm in enumerate(names)}
    return r.returncode, r.stderr, table, header


def subject_model(path, n, seed):
    """A symmetric subject-by-subject similarity file."""
    m = np.random.default_rng(seed).uniform(size=(n, n))
    m = 0.5 * (m + m.T)
    np.fill_diagonal(m, 1.0)
    np.savetxt(path, m, fmt="%.4f")


def common(work):
    nib.save(nib.Nifti1Image(np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1), np.eye(4)),
             os.path.join(work, "atlas.nii"))
    np.savetxt(os.path.join(work, "cat.1D"), (CAT[:, None] == CAT[None, :]).astype(float), fmt="%g")


def betas(rng, scale=1.5):
    """Condition patterns (R x V x K, in LABELS order) with the category structure."""
    proto = rng.standard_normal((R, V, 2))
    return rng.standard_normal((R, V, K)) + scale * proto[:, :, CAT]


def orders(rng, n):
    """Per subject a sub-brick order of its own (the first in LABELS order)."""
    return [np.arange(K)] + [rng.permutation(K) for _ in range(n - 1)]


def case_classic(bindir, work):
    common(work)
    rng = np.random.default_rng(3)
    n = 8
    ords = orders(rng, n)
    rows, same = ["Subj InputFile"], ["Subj InputFile"]
    for s in range(n):
        b = betas(rng)
        nifti_labelled(os.path.join(work, "s%d.nii" % s), b[:, :, None, ords[s]], [LABELS[k] for k in ords[s]])
        nifti_labelled(os.path.join(work, "o%d.nii" % s), b[:, :, None, :], LABELS)
        rows.append("s%d s%d.nii" % (s, s))
        same.append("s%d o%d.nii" % (s, s))
    for name, r in (("mixed.txt", rows), ("same.txt", same)):
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(r) + "\n")
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-model_mat", "cat", "cat.1D", "-nperm", "100", "-seed", "4"]
    bad = 0
    code, err, mixed, header = quorrel(bindir, work, base + ["-dataTableFile", "mixed.txt"], "mixed")
    _, _, one, _ = quorrel(bindir, work, base + ["-dataTableFile", "same.txt"], "same")
    if code != 0:
        print("FAILED classic run:", err)
        return 1
    print("classic: r by label %s, in one order %s" % (np.round(mixed["cat_r"], 4), np.round(one["cat_r"], 4)))
    if not np.allclose(mixed["cat_r"], one["cat_r"], atol=1e-6):
        print("FAILED the subjects' conditions are not taken by their labels")
        bad += 1
    moved = sum(1 for o in ords if not np.array_equal(o, np.arange(K)))
    if "hold the conditions\n       in another order; each is taken by its own labels" not in err:
        print("FAILED the log does not say the inputs were taken by their labels:", err)
        bad += 1
    line = [h for h in header if h.startswith("# condition order:")]
    want = "# condition order: %s (every input by its sub-brick labels; %d of %d hold them in another order)" % (
        " ".join(LABELS), moved, n)
    if line != [want]:
        print("FAILED condition order line %s, not %s" % (line, want))
        bad += 1
    # A subject with a label the first does not hold, and one without labels: refused, naming it, two places after
    # the first subject in another order and right after it (the check of the later inputs starts there).
    first = next(s for s in range(n) if not np.array_equal(ords[s], np.arange(K)))
    for what, labs, at in (("renamed", LABELS[:5] + ["tree"], first + 2), ("unlabelled", None, first + 2),
                           ("renamed next", LABELS[:5] + ["tree"], first + 1),
                           ("unlabelled next", None, first + 1)):
        vol = betas(rng)[:, :, None, :]
        if labs is None:
            img = nib.Nifti1Image(vol.astype(np.float32), np.eye(4))
            img.header.set_slope_inter(1, 0)
            nib.save(img, os.path.join(work, "x.nii"))
        else:
            nifti_labelled(os.path.join(work, "x.nii"), vol, labs)
        with open(os.path.join(work, "bad.txt"), "w") as f:
            f.write("\n".join(rows[:at + 1] + ["sx x.nii"] + rows[at + 1:]) + "\n")
        code, err, _, _ = quorrel(bindir, work, base + ["-dataTableFile", "bad.txt"], "bad")
        if code != 1 or "the sub-brick labels of Subj sx ('x.nii') differ from those of Subj s0 ('s0.nii')" not in err:
            print("FAILED a subject whose labels cannot be matched (%s) is not refused by name:" % what, code, err)
            bad += 1
    return bad


def runwise_fixture(work, rng, n=6, runs=3):
    rows, same = ["Subj Run InputFile ResidFile"], ["Subj Run InputFile ResidFile"]
    for s in range(n):
        truth = betas(rng, 1.0)
        for r in range(runs):
            o = np.arange(K) if s == 0 and r == 0 else rng.permutation(K)
            b = truth + 0.7 * rng.standard_normal(truth.shape)
            nifti_labelled(os.path.join(work, "b%d_%d.nii" % (s, r)), b[:, :, None, o], [LABELS[k] for k in o])
            nifti_labelled(os.path.join(work, "c%d_%d.nii" % (s, r)), b[:, :, None, :], LABELS)
            res = rng.standard_normal((R, V, 1, 10)).astype(np.float32)
            img = nib.Nifti1Image(res, np.eye(4))
            img.header.set_slope_inter(1, 0)
            nib.save(img, os.path.join(work, "e%d_%d.nii" % (s, r)))
            rows.append("s%d r%d b%d_%d.nii e%d_%d.nii" % (s, r, s, r, s, r))
            same.append("s%d r%d c%d_%d.nii e%d_%d.nii" % (s, r, s, r, s, r))
    for name, t in (("mixed.txt", rows), ("same.txt", same)):
        with open(os.path.join(work, name), "w") as f:
            f.write("\n".join(t) + "\n")


def case_runwise(bindir, work):
    common(work)
    runwise_fixture(work, np.random.default_rng(8))
    base = ["-mode", "RSA", "-mask", "atlas.nii", "-model_mat", "cat", "cat.1D", "-nperm", "50", "-seed", "4",
            "-noise_norm", "none"]
    bad = 0
    code, err, mixed, header = quorrel(bindir, work, base + ["-runwiseTable", "mixed.txt"], "mixed")
    _, _, one, _ = quorrel(bindir, work, base + ["-runwiseTable", "same.txt"], "same")
    if code != 0:
        print("FAILED classic run-wise run:", err)
        return 1
    print("runwise: r by label %s, in one order %s" % (np.round(mixed["cat_r"], 4), np.round(one["cat_r"], 4)))
    if not np.allclose(mixed["cat_r"], one["cat_r"], atol=1e-6):
        print("FAILED the runs' conditions are not taken by their labels")
        bad += 1
    line = [h for h in header if h.startswith("# condition order:")]
    if len(line) != 1 or not line[0].startswith("# condition order: %s (every input by its sub-brick labels; "
                                                 % " ".join(LABELS)):
        print("FAILED condition order line", line)
        bad += 1
    # Second-order IS-RSA takes the runs by position: refused, naming the first run that differs.
    subject_model(os.path.join(work, "subj.1D"), 6, 1)
    code, err, _, _ = quorrel(bindir, work, ["-mask", "atlas.nii", "-featuretype", "rdm", "-runwiseTable", "mixed.txt",
                                             "-model_mat", "m", "subj.1D", "-nperm", "20", "-seed", "4", "-noise_norm",
                                             "none"], "isrsa")
    if code != 1 or "the sub-brick labels of Subj s0, Run r1 (" not in err or "by position" not in err:
        print("FAILED second-order IS-RSA takes disagreeing runs without refusing:", code, err)
        bad += 1
    return bad


def case_isrsa(bindir, work):
    common(work)
    rng = np.random.default_rng(5)
    ords = orders(rng, 7)
    rows = ["Subj InputFile"]
    for s, o in enumerate(ords):
        nifti_labelled(os.path.join(work, "s%d.nii" % s), betas(rng)[:, :, None, o], [LABELS[k] for k in o])
        rows.append("s%d s%d.nii" % (s, s))
    with open(os.path.join(work, "t.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    subject_model(os.path.join(work, "subj.1D"), 7, 1)
    code, err, _, _ = quorrel(bindir, work, ["-mask", "atlas.nii", "-featuretype", "rdm", "-dataTableFile", "t.txt",
                                             "-model_mat", "m", "subj.1D", "-nperm", "20", "-seed", "4"])
    if code != 1 or "the sub-brick labels of Subj s1 ('s1.nii') differ from those of Subj s0 ('s0.nii')" not in err:
        print("FAILED -featuretype rdm takes disagreeing subjects without refusing:", code, err)
        return 1
    print("isrsa: refused, naming Subj s1")
    return 0


def case_comment(bindir, work):
    common(work)
    rng = np.random.default_rng(6)
    rows = ["Subj InputFile"]
    for s in range(6):
        nifti_labelled(os.path.join(work, "s%d.nii" % s), betas(rng)[:, :, None, :], LABELS)
        rows.append("s%d s%d.nii" % (s, s))
    with open(os.path.join(work, "t.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    for t in range(2):
        subject_model(os.path.join(work, "m%d.1D" % t), K, 10 + t)
    bad = 0
    labels = " ".join(reversed(LABELS))
    cond_line = "# condition_order: " + labels
    # A comment that holds every condition label of the run, whatever its key (the colon left out, "##", a
    # plural or "=", a word misspelt, another word, a full-width colon, none) or words beside the labels: each
    # would have been read as a comment, the matrices by position.  The condition line itself, such a comment
    # beside it, and prose that does not name every label (whatever words it starts with) are read.
    lines = [(key + labels, True) for key in (
        "# condition order: ", "# Condition_Order: ", "# condition_order : ", "# condition_order ",
        "## condition_order: ", "#condition_order ", "# conditions_order: ", "# condition_order= ",
        "# condition_orders: ", "# condtion_order: ", "# order: ", "# conditions: ", "# condition_labels: ",
        "# labels: ", "# condition_order\uff1a ", "# ")]
    lines += [("# " + ", ".join(LABELS), True), ("# " + labels + " (condition order)", True),
              ("# labels:" + ",".join(LABELS), True),
              (cond_line, False), (cond_line + "\n# labels: " + labels, False),
              (cond_line + "\n# Conditions: six object categories, two runs each", False),
              ("# Conditions: six object categories, two runs each", False),
              ("# Condition order: see the design file", False),
              ("# conditions: face body", False), ("# mode paired: each subject's own temporal RDM", False),
              ("# order: random", False),
              ("# " + " ".join(LABELS[1:]), False), ("# faces bodys hands cars tools houses", False)]
    for k, (line, refused) in enumerate(lines):
        with open(os.path.join(work, "list%d.txt" % k), "w", encoding="utf-8") as f:
            f.write("# made by hand\n" + line + "\nt0 m0.1D\nt1 m1.1D\n")
    # the comment as the list's last line, without a line end
    k = len(lines)
    with open(os.path.join(work, "list%d.txt" % k), "w", encoding="utf-8") as f:
        f.write("# made by hand\nt0 m0.1D\nt1 m1.1D\n# labels: " + labels)
    code, err, _, _ = quorrel(bindir, work, ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "t.txt",
                                             "-model_series", "list%d.txt" % k, "-nperm", "20", "-seed", "4"])
    if code != 1 or "-model_series 'list%d.txt' line 4 is not the condition line" % k not in err:
        print("FAILED the last line without a line end: status %d" % code, err)
        bad += 1
    for k, (line, refused) in enumerate(lines):
        code, err, _, _ = quorrel(bindir, work, ["-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "t.txt",
                                                 "-model_series", "list%d.txt" % k, "-nperm", "20", "-seed", "4"])
        said = "-model_series 'list%d.txt' line 2 is not the condition line" % k in err
        if (code, said) != ((1, True) if refused else (0, False)):
            print("FAILED %r: status %d, %s" % (line, code, "refused" if said else "not refused"), err)
            bad += 1
    print("comment: near misses refused, the condition line and other comments read")
    return bad


def case_runs(bindir, work):
    common(work)
    rng = np.random.default_rng(9)
    rows = ["Subj run age InputFile"]
    for s in ("b2", "a1", "c3", "d4", "f6", "e5"):
        for r in range(2):
            img = nib.Nifti1Image(rng.standard_normal((R, V, 1, 12)).astype(np.float32), np.eye(4))
            img.header.set_slope_inter(1, 0)
            nib.save(img, os.path.join(work, "%s_%d.nii" % (s, r)))
            rows.append("%s r%d %d %s_%d.nii" % (s, r, 20 + ord(s[0]), s, r))
    with open(os.path.join(work, "t.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    subject_model(os.path.join(work, "subj.1D"), 6, 2)
    code, err, _, _ = quorrel(bindir, work, ["-mask", "atlas.nii", "-dataTableFile", "t.txt", "-run_column", "run",
                                             "-model_mat", "m", "subj.1D", "-nperm", "20", "-seed", "4"])
    if code != 0 or "subject order for -model_mat: b2 a1 c3 d4 f6 e5" not in err:
        print("FAILED the repeated-run table does not say its subject order:", code, err)
        return 1
    print("runs: subject order said")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(work, exist_ok=True)
    cases = {"classic": case_classic, "runwise": case_runwise, "isrsa": case_isrsa, "comment": case_comment,
             "runs": case_runs}
    bad = cases[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_condition_labels %s: %d failure(s)" % (case, bad))
    print("quorrel_condition_labels %s: passed" % case)
