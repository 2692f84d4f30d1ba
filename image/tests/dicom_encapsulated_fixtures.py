# Writes DICOM files whose pixel data is encapsulated (a compressed transfer
# syntax) with pydicom, from known byte frames, and for each file NAME the
# frames in NAME.frames: one line per frame, its bytes in hexadecimal.
#   usage: dicom_encapsulated_fixtures.py DIRECTORY
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import RLELossless, JPEGBaseline8Bit

out = sys.argv[1]
FRAMES = [bytes([1, 2, 3, 4]), b"ABCDEFGHIJKL", bytes(range(256)) * 3]


def write(name, syntax, fragments_per_frame, has_bot):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
    meta.MediaStorageSOPInstanceUID = "1.2.3.4.6"
    meta.TransferSyntaxUID = syntax
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.Modality = "MR"
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Rows = 8
    ds.Columns = 8
    ds.BitsAllocated = 8
    ds.NumberOfFrames = len(FRAMES)
    ds.PixelData = encapsulate(FRAMES, fragments_per_frame=fragments_per_frame, has_bot=has_bot)
    ds["PixelData"].VR = "OB"
    ds["PixelData"].is_undefined_length = True
    ds.save_as(f"{out}/{name}.dcm", write_like_original=False)
    with open(f"{out}/{name}.frames", "w") as f:
        for fr in FRAMES:
            f.write(fr.hex() + "\n")


write("encapsulated_table", RLELossless, 1, True)
write("encapsulated_no_table", JPEGBaseline8Bit, 1, False)
write("encapsulated_two_fragments", RLELossless, 2, True)
