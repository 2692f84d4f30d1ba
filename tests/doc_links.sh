#!/bin/sh
# The README and the account of the methods (docs/methods.md) lead a reader
# to files that exist: every relative link names a file or folder of the
# source tree (and, with a #part, a heading or anchor of that document, as
# the repository's viewer makes them), and every bench/ script the two
# documents name is a script in bench/ (a folder they name is a folder).
set -u
"${ORNU_PYTHON:-/usr/bin/python3}" - "${ORNU_SOURCE_ROOT:?}" <<'PYEOF'
import os
import re
import sys

root = sys.argv[1]
docs = ["README.md", "docs/methods.md"]


def slug(title):
    """A heading's anchor as the repository's viewer makes it."""
    t = re.sub(r"<[^>]*>", "", title).strip().lower()
    t = re.sub(r"[^\w\- ]", "", t)
    return t.replace(" ", "-")


def anchors(path):
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"^(    |\t).*$", "", text, flags=re.M)  # code blocks hold no headings
    seen, out = {}, set(re.findall(r'<a id="([^"]+)"', text))
    for m in re.finditer(r"^#{1,6} +(.+?) *#*$", text, flags=re.M):
        s = slug(m.group(1))
        n = seen.get(s, 0)
        seen[s] = n + 1
        out.add(s if n == 0 else "%s-%d" % (s, n))
    return out


bad = []
for doc in docs:
    path = os.path.join(root, doc)
    here = os.path.dirname(path)
    text = open(path, encoding="utf-8").read()
    links = 0
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        links += 1
        file, _, part = target.partition("#")
        dest = os.path.normpath(os.path.join(here, file)) if file else path
        if not os.path.exists(dest):
            bad.append("%s: link to %s: no such file" % (doc, target))
        elif part and dest.endswith(".md") and part not in anchors(dest):
            bad.append("%s: link to %s: %s has no heading or anchor '%s'" % (doc, target, file or doc, part))
    benches = 0
    for name in sorted(set(re.findall(r"\bbench/[A-Za-z0-9_./-]*", text))):
        name = name.rstrip(".")
        benches += 1
        dest = os.path.join(root, name)
        if re.search(r"\.(sh|py)$", name):
            if not os.path.isfile(dest):
                bad.append("%s: names %s, which is no script of bench/" % (doc, name))
        elif not os.path.isdir(dest):
            bad.append("%s: names %s, which is no folder of bench/" % (doc, name))
    if links == 0 or benches == 0:
        bad.append("%s: found %d relative links and %d bench/ names: the document was not read" % (doc, links, benches))
for b in bad:
    print("FAIL " + b)
if bad:
    sys.exit(1)
print("doc_links: every relative link and bench/ script of %s exists" % " and ".join(docs))
PYEOF
