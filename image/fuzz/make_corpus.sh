#!/bin/sh
# Rebuilds the kept seed corpus of the DICOM parser fuzzer from the pydicom
# fixtures of the image tests (encapsulated pixel data included).
#   usage: sh image/fuzz/make_corpus.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$here/corpus"
mkdir -p "$here/corpus"
/usr/bin/python3 "$here/../tests/dicom_fixtures.py" "$here/corpus"
/usr/bin/python3 "$here/../tests/dicom_encapsulated_fixtures.py" "$here/corpus"
rm -f "$here/corpus"/*.expect "$here/corpus"/*.frames
