# Writes the DICOM fixtures of the toolkit tests with pydicom, and for each
# file NAME the elements pydicom reads back from it in NAME.expect, one
# line per element: depth|tag|VR|length|value offset|value.
#   usage: dicom_fixtures.py DIRECTORY
import struct
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.datadict import dictionary_VR
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian

out = sys.argv[1]
TEXT = {"AE", "AS", "CS", "DA", "DS", "IS", "LO", "LT", "SH", "ST", "TM", "UI", "PN", "DT", "UT"}


def dataset():
    ds = Dataset()
    ds.Modality = "MR"
    ds.Manufacturer = "ACME"
    ds.SOPInstanceUID = "1.2.3.4.5"
    item1 = Dataset()
    item1.ReferencedSOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
    item1.ReferencedSOPInstanceUID = "1.2.3.9"
    item2 = Dataset()
    item2.ReferencedSOPInstanceUID = "1.2.3.10"
    ds.ReferencedImageSequence = Sequence([item1, item2])
    ds.PatientName = "Doe^John"
    ds.AcquisitionMatrix = [0, 64, 64, 0]
    ds.ImagePositionPatient = ["1.5", "-2", "3"]
    ds.Rows = 4
    ds.Columns = 3
    ds.BitsAllocated = 16
    ds.PixelRepresentation = 0
    ds.PixelSpacing = ["0.9375", "0.9375"]
    ds.add_new(0x00291010, "OB", bytes(range(10)))
    ds.PixelData = struct.pack("<12H", *range(100, 112))
    return ds


def save(name, ds, syntax, preamble, undefined):
    path = out + "/" + name
    if undefined:
        # the sequence and its items end at delimiters
        ds[0x00081140].is_undefined_length = True
        for item in ds.ReferencedImageSequence:
            item.is_undefined_length_sequence_item = True
    if preamble:
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
        meta.MediaStorageSOPInstanceUID = "1.2.3.4.5"
        meta.TransferSyntaxUID = syntax
        ds.file_meta = meta
        ds.preamble = b"\0" * 128
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    if not ds.is_little_endian:
        ds.PixelData = struct.pack(">12H", *range(100, 112))
    ds.save_as(path, write_like_original=not preamble)
    return path


def value_text(ds, tag, vr, raw_value):
    if tag == 0x7FE00010:
        return "-"
    if vr in TEXT:
        return raw_value.decode("latin-1").rstrip(" \0")
    if vr in ("US", "SS", "UL", "SL"):
        v = ds[tag].value
        vals = list(v) if isinstance(v, (list, pydicom.multival.MultiValue)) else [v]
        return ",".join(str(int(x)) for x in vals)
    return raw_value.hex()


def walk(ds, depth, lines):
    for tag in sorted(ds.keys()):
        raw = ds.get_item(tag)
        vr = raw.VR
        if vr is None:
            vr = "UN" if tag.is_private else dictionary_VR(tag)
            if tag == 0x7FE00010:
                vr = "OW"
        length = getattr(raw, "length", -1)
        tell = getattr(raw, "value_tell", -1)
        if vr == "SQ":
            lines.append("%d|%08x|SQ|%d|-|SQ" % (depth, tag, length))
            for item in ds[tag].value:
                lines.append("%d|ITEM" % (depth + 1))
                walk(item, depth + 1, lines)
            continue
        # offsets inside items are relative to the item: only top-level ones are kept
        lines.append("%d|%08x|%s|%d|%s|%s" % (depth, tag, vr, length, tell if depth == 0 else "-",
                                             value_text(ds, tag, vr, raw.value)))


def expect(path, name):
    ds = pydicom.dcmread(path, force=True)
    lines = []
    if getattr(ds, "file_meta", None) is not None and len(ds.file_meta):
        for tag in sorted(ds.file_meta.keys()):
            el = ds.file_meta[tag]
            lines.append("0|%08x|%s|meta|meta|%s" % (tag, el.VR, str(el.value).rstrip(" \0") if el.VR in TEXT else "-"))
    walk(ds, 0, lines)
    with open(out + "/" + name + ".expect", "w") as f:
        f.write("\n".join(lines) + "\n")


def defined_length_file(name):
    # Implicit little-endian data, no preamble, with a sequence and items of
    # defined length (pydicom writes undefined ones).
    def el(group, elem, value):
        if len(value) % 2:
            value += b" "
        return struct.pack("<HHI", group, elem, len(value)) + value
    item = el(0x0008, 0x1150, b"1.2.840.10008.5.1.4.1.1.4\0") + el(0x0008, 0x1155, b"1.2.3.9\0")
    item_bytes = struct.pack("<HHI", 0xFFFE, 0xE000, len(item)) + item
    data = (el(0x0008, 0x0060, b"MR") + el(0x0008, 0x0070, b"ACME")
            + el(0x0008, 0x1140, item_bytes)
            + el(0x0010, 0x0010, b"Doe^John")
            + el(0x0028, 0x0010, struct.pack("<H", 4)) + el(0x0028, 0x0011, struct.pack("<H", 3))
            + el(0x0028, 0x0100, struct.pack("<H", 16)))
    path = out + "/" + name
    with open(path, "wb") as f:
        f.write(data)
    return path


for name, syntax, preamble, undefined in [
    ("explicit_little.dcm", ExplicitVRLittleEndian, True, True),
    ("implicit_little.dcm", ImplicitVRLittleEndian, True, False),
    ("explicit_big.dcm", ExplicitVRBigEndian, True, False),
    ("implicit_plain.dcm", ImplicitVRLittleEndian, False, True),
]:
    expect(save(name, dataset(), syntax, preamble, undefined), name)
expect(defined_length_file("defined_lengths.dcm"), "defined_lengths.dcm")
