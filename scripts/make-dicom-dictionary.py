#!/usr/bin/python3
"""Write image/dicom/dicom_dictionary_table.cpp, the DICOM element dictionary of
the image layer, from the public DICOM data dictionary that Debian's
python3-pydicom ships (pydicom.datadict.DicomDictionary).

Usage: /usr/bin/python3 scripts/make-dicom-dictionary.py [output.cpp]

Only the groups listed in GROUPS are kept, each element described by the
group's prefix, a blank and the dictionary's name.  Conventions of the table:
  - elements whose VR depends on the pixel representation (CONTEXT_TAGS)
    carry the context code ("  ");
  - retired elements without a VR carry RT; (7FE0,0010) Pixel Data is OT;
  - item and delimiter tags of group FFFE carry the delimiter code;
  - every group except 0004, 0050, FFFC and FFFE starts with its group
    length element (gggg,0000) UL;
  - VRs newer than the toolkit's codes map onto the nearest form with the
    same length field (UC, UR as UT; OD, OF, OL, OV, SV, UV as UN).
"""
import sys

from pydicom.datadict import DicomDictionary, RepeatersDictionary

# group, description prefix (in the order the lookup searches them)
GROUPS = [
    (0x0000, "CMD"), (0x0002, "META"), (0x0004, "DIR"), (0x0008, "ID"),
    (0x0010, "PAT"), (0x0018, "ACQ"), (0x0020, "REL"), (0x0028, "IMG"),
    (0x0032, "SDY"), (0x0038, "VIS"), (0x003A, "WAV"), (0x0040, "PRC"),
    (0x0050, "DEV"), (0x0054, "NMI"), (0x0070, "GRP"), (0x0088, "MED"),
    (0x2000, "BFS"), (0x2010, "BFB"), (0x2020, "BIB"), (0x2030, "BAB"),
    (0x2040, "IOB"), (0x2050, "PLUT"), (0x2100, "PJ"), (0x2110, "PRINTER"),
    (0x3002, "RT"), (0x3004, "DVH"), (0x3006, "SSET"), (0x300A, "     "),
    (0x300C, "     "), (0x300E, "     "), (0x4008, "RES"), (0x5000, "CRV"),
    (0x6000, "OLY"), (0x7FE0, "PXL"), (0xFFFC, "Pad item"),
    (0xFFFE, "DELIMITER"),
]

GROUP_NAMES = [
    (0x0000, "Command"), (0x0002, "File Meta"),
    (0x0004, "Basic Directory Information"), (0x0008, "Identifying"),
    (0x0010, "Patient Information"), (0x0018, "Acquisition"),
    (0x0020, "Relationship"), (0x0028, "Image"), (0x0032, "Study"),
    (0x0038, "Visit"), (0x003A, "Waveform"), (0x0040, "Procedure Step"),
    (0x0050, "Device"), (0x0054, "NM Image"), (0x0070, "Graphics"),
    (0x0088, "Media"), (0x2000, "Basic Film Session"),
    (0x2010, "Basic Film Box"), (0x2020, "Basic Image Box"),
    (0x2030, "Basic Annotation Box"), (0x2040, "Basic Image Overlay Box"),
    (0x2050, "Presentation LUT"), (0x2100, "Print Job"),
    (0x2110, "Printer"), (0x3002, "RT"), (0x3004, "Dose Volume Histogram"),
    (0x3006, "Structure Set"), (0x300A, "300a"), (0x300C, "300c"),
    (0x300E, "300e"), (0x4008, "Results"), (0x5000, "Curve"),
    (0x6000, "Overlay"), (0x7FE0, "Pixel"),
]

NO_GROUP_LENGTH = {0x0004, 0x0050, 0xFFFC, 0xFFFE}

CONTEXT_TAGS = {
    0x00280106, 0x00280107, 0x00280108, 0x00280109, 0x00280110, 0x00280111,
    0x00280120, 0x00280122, 0x00281201, 0x00281202, 0x00281203, 0x00283002,
    0x00283006, 0x003A0216, 0x003A0217, 0x003A1000,
}

# Descriptions kept in the toolkit's long-standing wording.
FIXED = {
    0x00180023: "ACQ MR Acquisition Type ",
    0x00200032: "REL Image Position Patient",
    0x00200037: "REL Image Orientation (Patient)",
    0x00320000: "SDY Study Group length",
    0x00880000: "MED Media Group Length ",
    0x7FE00010: "PXL Pixel Data",
    0xFFFCFFFC: "Pad item",
    0xFFFEE000: "DELIMITER Item",
    0xFFFEE00D: "DELIMITER Item Delimitation Item",
    0xFFFEE0DD: "DELIMITER Sequence Delimitation Item",
}

CODES = {
    "AE": "DCM_AE", "AS": "DCM_AS", "AT": "DCM_AT", "CS": "DCM_CS",
    "DA": "DCM_DA", "DD": "DCM_DD", "DS": "DCM_DS", "FD": "DCM_FD",
    "FL": "DCM_FL", "IS": "DCM_IS", "LO": "DCM_LO", "LT": "DCM_LT",
    "OT": "DCM_OT", "SH": "DCM_SH", "SL": "DCM_SL", "SQ": "DCM_SQ",
    "SS": "DCM_SS", "ST": "DCM_ST", "TM": "DCM_TM", "UI": "DCM_UI",
    "UL": "DCM_UL", "UN": "DCM_UN", "US": "DCM_US", "RT": "DCM_RET",
    "CTX": "DCM_CTX", "PN": "DCM_PN", "OB": "DCM_OB", "OW": "DCM_OW",
    "DT": "DCM_DT", "DLM": "DCM_DLM", "UT": "DCM_UT",
    # newer VRs, by their length field
    "UC": "DCM_UT", "UR": "DCM_UT", "OD": "DCM_UN", "OF": "DCM_UN",
    "OL": "DCM_UN", "OV": "DCM_UN", "SV": "DCM_UN", "UV": "DCM_UN",
}


def vr_code(tag, vr):
    if tag in CONTEXT_TAGS:
        return CODES["CTX"]
    if tag == 0x7FE00010:
        return CODES["OT"]
    if (tag >> 16) == 0xFFFE:
        return CODES["DLM"]
    if vr == "NONE" or vr == "":
        return CODES["RT"]
    if vr == "OB or OW":
        return CODES["OW"]
    return CODES[vr.split(" or ")[0]]


def entries_of(group):
    found = {}
    for tag, (vr, _vm, name, retired, _kw) in DicomDictionary.items():
        if (tag >> 16) == group:
            found[tag] = (vr, name, retired)
    if group in (0x5000, 0x6000):
        lead = "%02X" % (group >> 8)
        for mask, (vr, _vm, name, retired, _kw) in RepeatersDictionary.items():
            if mask.startswith(lead + "xx"):
                tag = (group << 16) | int(mask[4:], 16)
                found[tag] = (vr, name, retired)
    return found


def c_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "image/dicom/dicom_dictionary_table.cpp"
    lines = [
        "// The DICOM element dictionary and the group-name table: constant data",
        "// written by scripts/make-dicom-dictionary.py from the public DICOM data",
        "// dictionary.  Do not edit by hand; run the script again instead.",
        "// The dictionary is the edition this platform ships (pydicom's), newer than",
        "// the 1,456-entry one the toolkit once held: the same 36 groups, but more",
        "// elements in them, so elements such as (0020,9057) are named instead of",
        "// giving DCM_WARN_UNKNOWN_ELEMENT.",
        '#include "image/dicom/dicom_dictionary.h"',
        "",
        "namespace {",
        "",
    ]
    index = []
    total = 0
    for group, prefix in GROUPS:
        found = entries_of(group)
        if group not in NO_GROUP_LENGTH:
            found[group << 16] = ("UL", "Group Length", "")
        rows = []
        for tag in sorted(found):
            vr, name, retired = found[tag]
            if tag in FIXED:
                text = FIXED[tag]
            else:
                text = prefix + " " + name
                if retired:
                    text += " (RET)"
            text = text[:47]
            rows.append("    {0x%08X, %s, %s}," % (tag, vr_code(tag, vr), c_text(text)))
        var = "g%04X" % group
        lines.append("const DCM_DictEntry %s[] = {" % var)
        lines.extend(rows)
        lines.append("};")
        lines.append("")
        index.append("    {0x%04X, sizeof(%s) / sizeof(%s[0]), %s}," % (group, var, var, var))
        total += len(rows)
    lines.append("}  // namespace")
    lines.append("")
    lines.append("extern const DCM_GroupDictionary DCM_group_dictionary[] = {")
    lines.extend(index)
    lines.append("};")
    lines.append("extern const unsigned long DCM_group_dictionary_count = %d;" % len(index))
    lines.append("")
    lines.append("extern const DCM_GroupName DCM_group_names[] = {")
    for g, name in GROUP_NAMES:
        lines.append("    {0x%04X, %s}," % (g, c_text(name)))
    lines.append("};")
    lines.append("extern const unsigned long DCM_group_name_count = %d;" % len(GROUP_NAMES))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("++ wrote %d entries in %d groups to %s" % (total, len(index), out))


if __name__ == "__main__":
    main()
