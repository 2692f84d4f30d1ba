# Writes the DICOM image files of the reader tests with pydicom, and for
# each good file NAME the expected result computed with numpy:
#   NAME.raw  the pixel values of all images in reading order (int32 LE)
#   NAME.txt  "nimages nx ny dx dy dz dt"
# Also oblique.tr (the expected 4x4 index-to-scanner matrix, 16 numbers)
# and the damaged files of the failure table.
#   usage: dicom_reader_fixtures.py DIRECTORY
import math
import struct
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian

out = sys.argv[1]
rng = np.random.default_rng(7)


def base(rows, cols, bits=16, frames=None):
    ds = Dataset()
    ds.SOPInstanceUID = "1.2.840.113619.2.55.3.12345.67"
    ds.Modality = "MR"
    ds.Manufacturer = "GE MEDICAL SYSTEMS"
    ds.SliceThickness = "3"
    ds.RepetitionTime = "2000"
    ds.SpacingBetweenSlices = "3.5"
    ds.StudyID = "11"
    ds.SeriesNumber = 4
    ds.InstanceNumber = 9
    ds.ImagePositionPatient = ["-100", "-110", "20"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    if frames is not None:
        ds.NumberOfFrames = frames
    ds.Rows = rows
    ds.Columns = cols
    ds.PixelSpacing = ["0.5", "0.75"]
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 1
    return ds


def save(name, ds, syntax=ExplicitVRLittleEndian, preamble=True):
    path = out + "/" + name
    if preamble:
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
        meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
        meta.TransferSyntaxUID = syntax
        ds.file_meta = meta
        ds.preamble = b"\0" * 128
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(path, write_like_original=not preamble)
    return path


def expect(name, images, dx, dy, dz, dt):
    arr = np.asarray(images, dtype=np.int32)
    arr.astype("<i4").tofile(out + "/" + name + ".raw")
    with open(out + "/" + name + ".txt", "w") as f:
        f.write("%d %d %d %g %g %g %g\n" % (arr.shape[0], arr.shape[2], arr.shape[1], dx, dy, dz, dt))


def pixels_of(path):
    # pydicom's own reading of the file is the oracle of the pixel values
    a = pydicom.dcmread(path).pixel_array
    return a.reshape((-1,) + a.shape[-2:])


# -- plain files: three syntaxes, 16 bits, 3 frames of 5 columns by 4 rows
for name, syntax in (("explicit_little", ExplicitVRLittleEndian), ("implicit_little", ImplicitVRLittleEndian),
                     ("explicit_big", ExplicitVRBigEndian)):
    ds = base(4, 5, 16, 3)
    vals = rng.integers(-3000, 3000, size=(3, 4, 5)).astype(np.int16)
    ds.PixelData = vals.astype(">i2" if syntax == ExplicitVRBigEndian else "<i2").tobytes()
    path = save(name + ".dcm", ds, syntax)
    expect(name, pixels_of(path), 0.75, 0.5, 3.5, 2.0)

# -- 8-bit and 32-bit single frames without Number of Frames
for name, bits, dtype in (("byte8", 8, "u1"), ("int32", 32, "<i4")):
    ds = base(3, 4, bits)
    ds.PixelRepresentation = 0 if bits == 8 else 1
    vals = rng.integers(0, 250, size=(3, 4)) if bits == 8 else rng.integers(-70000, 70000, size=(3, 4))
    ds.PixelData = vals.astype(dtype).tobytes()
    path = save(name + ".dcm", ds)
    expect(name, pixels_of(path), 0.75, 0.5, 3.5, 2.0)


# -- Siemens mosaic: 2x2 tiles of 4 columns by 3 rows, 3 slices (one empty tile)
def protocol(nslice, z0, dz, extra=""):
    lines = ["### ASCCONV BEGIN ###"]
    for s in range(nslice):
        lines.append("sSliceArray.asSlice[%d].sPosition.dSag    = 1.5" % s)
        lines.append("sSliceArray.asSlice[%d].sPosition.dCor    = -2.5" % s)
        lines.append("sSliceArray.asSlice[%d].sPosition.dTra    = %g" % (s, z0 + s * dz))
        lines.append("sSliceArray.asSlice[%d].dThickness        = 3" % s)
    lines.append(extra + "sSliceArray.lSize = %d" % nslice)
    lines.append("### ASCCONV END ###")
    text = "\n".join(lines) + "\n"
    return struct.pack("<%ds" % len(text), text.encode()) + b"\0" * (len(text) % 2)


def csa_header(times):
    # the CSA2 layout: "SV10", 4 bytes, tag count, 77; per tag a 64-byte name,
    # vm, a 4-byte VR, syngodt, item count, 77; per item 4 ints then the
    # value padded to 4 bytes
    tags = [("EchoLinePosition", ["32"]), ("MosaicRefAcqTimes", ["%.4f" % t for t in times]),
            ("EchoTrainLength", ["7"])]
    b = b"SV10" + bytes([4, 3, 2, 1]) + struct.pack("<II", len(tags), 77)
    for name, items in tags:
        b += struct.pack("<64si4siii", name.encode(), len(items), b"FD", 4, len(items), 77)
        for it in items:
            v = it.encode() + b"\0"
            b += struct.pack("<iiii", len(v), len(v), 77, len(v)) + v + b"\0" * ((4 - len(v) % 4) % 4)
    return b


def mosaic(name, nslice, rows, cols, extra="", times=(0.0, 500.0, 1000.0), image_type="MOSAIC"):
    tile_r, tile_c = rows, cols
    ix = 1
    while ix * ix < nslice:
        ix += 1
    ds = base(tile_r * ix, tile_c * ix, 16)
    ds.Manufacturer = "SIEMENS"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "M", image_type]
    del ds.ImageOrientationPatient
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.add_new(0x00291010, "OB", csa_header(times))
    ds.add_new(0x00291020, "OB", protocol(nslice, -10.0, 3.5, extra))
    vals = rng.integers(0, 2000, size=(tile_r * ix, tile_c * ix)).astype(np.int16)
    ds.PixelData = vals.astype("<i2").tobytes()
    path = save(name + ".dcm", ds)
    m = pixels_of(path)[0]
    tiles = [m[(s // ix) * tile_r:(s // ix + 1) * tile_r, (s % ix) * tile_c:(s % ix + 1) * tile_c]
             for s in range(nslice)]
    return path, tiles


path, tiles = mosaic("mosaic", 3, 3, 4)
expect("mosaic", tiles, 0.75, 0.5, 3.5, 2.0)
# flipped: ucImageNumbTra 0x1 lists the tiles in reverse slice order
path, tiles = mosaic("mosaic_flip", 3, 3, 4, extra="sSliceArray.ucImageNumbTra = 0x1\n")
expect("mosaic_flip", tiles[::-1], 0.75, 0.5, 3.5, 2.0)

# -- an oblique series: three slices rotated 30 degrees about z
a = math.radians(30.0)
row = np.array([math.cos(a), math.sin(a), 0.0])
col = np.array([-math.sin(a), math.cos(a), 0.0])
normal = np.cross(row, col)
p0 = np.array([-50.0, -60.0, 10.0])
for k in range(3):
    ds = base(4, 5, 16)
    ds.SOPInstanceUID = "1.2.3.4.%d.%d" % (100 + k, k)
    ds.ImageOrientationPatient = ["%.8f" % v for v in list(row) + list(col)]
    pos = p0 + 4.0 * k * normal
    ds.ImagePositionPatient = ["%.6f" % v for v in pos]
    ds.SliceThickness = "4"
    ds.SpacingBetweenSlices = "4"
    ds.PixelData = rng.integers(0, 999, size=(4, 5)).astype("<i2").tobytes()
    path = save("oblique%d.dcm" % k, ds)
    expect("oblique%d" % k, pixels_of(path), 0.75, 0.5, 4.0, 2.0)
# Pixel Spacing 0.5\0.75: the first number multiplies the row direction
tr = np.eye(4)
tr[:3, 0] = row * 0.5
tr[:3, 1] = col * 0.75
tr[:3, 2] = normal * 4.0
tr[:3, 3] = p0
np.savetxt(out + "/oblique.tr", tr.reshape(1, 16))

# -- damaged files: each must fail with a message naming the file
ds = base(4, 5, 16, 1000)
ds.PixelData = b"\1\0" * 20
save("bad_frames.dcm", ds)
ds = base(4, 5, 16)
ds.SamplesPerPixel = 3
ds.PixelData = b"\1\0" * 60
save("bad_samples.dcm", ds)
ds = base(4, 5, 16)
ds.PhotometricInterpretation = "RGB"
ds.PixelData = b"\1\0" * 20
save("bad_rgb.dcm", ds)
ds = base(4, 5, 12)
ds.PixelData = b"\1\0" * 20
save("bad_bits.dcm", ds)
ds = base(4, 5, 16)
ds.PixelData = b"\1\0" * 20
p = save("bad_truncated.dcm", ds)
raw = open(p, "rb").read()
open(p, "wb").write(raw[:-15])
# a pixel element that declares 2 GB
raw = open(out + "/explicit_little.dcm", "rb").read()
at = raw.rfind(b"\xe0\x7f\x10\x00")
big = raw[:at + 8] + struct.pack("<I", 0x7FFFFFF0) + raw[at + 12:]
open(out + "/bad_2gb.dcm", "wb").write(big)
# too small to be DICOM at all
open(out + "/bad_tiny.dcm", "wb").write(b"\0" * 200)
# a mosaic whose slice count cannot tile its image (5 slices need 3x3 tiles;
# the image is 8x6); the edit keeps every length and offset
mosaic("bad_mosaic_dims", 4, 3, 4)
raw = open(out + "/bad_mosaic_dims.dcm", "rb").read()
raw = raw.replace(b"sSliceArray.asSlice[3].dThickness        = 3",
                  b"sSliceArray.asSlice[4].sPosition.dTra = 0".ljust(44))
open(out + "/bad_mosaic_dims.dcm", "wb").write(raw)
# a mosaic that needs more pixel bytes than the file gives: the protocol
# lists 4 slices and one frame, but the pixel data holds half the image
path, _ = mosaic("bad_mosaic_short", 4, 3, 4)
d = pydicom.dcmread(path)
d.NumberOfFrames = 1
d.PixelData = d.PixelData[: len(d.PixelData) // 2]
d.save_as(path)

# -- pixel options: rescale tags, window tags, unsigned 16-bit data
ds = base(2, 3, 16)
ds.RescaleIntercept = "-1024"
ds.RescaleSlope = "2"
ds.PixelData = np.array([1000, 0, -5, 3, 7, 100], dtype="<i2").tobytes()
save("rescale.dcm", ds)
ds = base(2, 3, 16)
ds.BitsStored = 12
ds.HighBit = 11
ds.WindowCenter = "50"
ds.WindowWidth = "101"
ds.PixelData = np.array([0, 50, 100, -3, 99, 4000], dtype="<i2").tobytes()
save("window.dcm", ds)
ds = base(4, 5, 16)
ds.PixelRepresentation = 0
vals = np.arange(20, dtype=np.uint16) * 10
vals[:12] += 40000
ds.PixelData = vals.astype("<u2").tobytes()
save("ushort.dcm", ds)
