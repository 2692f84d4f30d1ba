# Oskern inputs for the stopped-run tests, made in the working directory:
# NS subjects x 2 partitions x 3 conditions, NT time points of 3 features;
# each VARIANT (default 0) gives other values, so its results differ.
# Use: oskern_table_inputs.py NS NT [VARIANT]
import sys
ns, nt = int(sys.argv[1]), int(sys.argv[2])
v = int(sys.argv[3]) if len(sys.argv) > 3 else 0
with open("tab.txt", "w") as tab:
    tab.write("Subj Observation Condition Partition InputFile\n")
    i = 0
    for s in range(ns):
        for p in ("r1", "r2"):
            for c in "ABC":
                i += 1
                tab.write(f"s{s} o{p}{c} {c} {p} m{i}.1D\n")
                with open(f"m{i}.1D", "w") as m:
                    for t in range(nt):
                        m.write(" ".join(str(((i * 7 + t * 3 + f * 5 + v * (f + 1)) % 11) / 3.0) for f in range(3)) + "\n")
with open("feat.txt", "w") as f:
    f.write("feature_label pos\nFz 1\nCz 2\nPz 3\n")
with open("time.txt", "w") as f:
    f.write("time_index time_value time_unit time_label\n")
    for t in range(nt):
        f.write(f"{t} {t} s t{t}\n")
