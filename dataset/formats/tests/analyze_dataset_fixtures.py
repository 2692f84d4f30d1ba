# ANALYZE 7.5 pairs written by nibabel's AnalyzeImage for the dataset reader
# tests, with what nibabel reports about each on reading it back: a line
# "name nx ny nz nt dx dy dz dt" followed by the 16 entries of its affine
# (row by row) in report.txt, and the voxel values as float64 in x-fastest
# order in name.raw.  Also a NIfTI-1 pair and a pair with an originator.
import sys
import numpy as np
import nibabel as nib

D = sys.argv[1]
rng = np.random.default_rng(78)
lines = []


def report(name):
    img = nib.load('%s/%s.hdr' % (D, name))
    data = np.asarray(img.dataobj).astype(np.float64)
    shape = data.shape + (1,) * (4 - data.ndim)
    zooms = tuple(img.header.get_zooms()) + (0.0,) * (4 - len(img.header.get_zooms()))
    lines.append(' '.join([name] + ['%d' % s for s in shape] + ['%.9g' % z for z in zooms] +
                          ['%.9g' % v for v in img.affine.ravel()]))
    data.reshape(shape, order='F').ravel(order='F').tofile('%s/%s.raw' % (D, name))


for code, dt in (('u1', np.uint8), ('i2', np.int16), ('f4', np.float32)):
    for end, tag in (('<', 'le'), ('>', 'be')):
        for dims, shape, zooms in (('3d', (5, 4, 3), (2.0, 3.0, 4.0)), ('4d', (4, 3, 2, 3), (1.5, 2.5, 3.0, 2.5))):
            if code == 'f4':
                a = (rng.standard_normal(shape) * 100).astype(dt)
            elif code == 'u1':
                a = rng.integers(0, 256, shape).astype(dt)
            else:
                a = rng.integers(-30000, 30000, shape).astype(dt)
            hdr = nib.AnalyzeHeader(endianness=end)
            hdr.set_data_dtype(dt)
            img = nib.AnalyzeImage(a, None, header=hdr)
            img.header.set_zooms(zooms)
            name = '%s%s%s' % (code, tag, dims)
            nib.save(img, '%s/%s.hdr' % (D, name))
            report(name)

# Refused data types as nibabel writes them.
for code, dt in (('i4', np.int32), ('f8', np.float64)):
    hdr = nib.AnalyzeHeader()
    hdr.set_data_dtype(dt)
    nib.save(nib.AnalyzeImage(np.zeros((3, 3, 3), dt), None, header=hdr), '%s/%s.hdr' % (D, code))

# A NIfTI-1 pair, whose ".hdr" the NIfTI reader takes.
aff = np.array([[2.0, 0, 0, -10], [0, 2.0, 0, 5], [0, 0, 3.0, 7], [0, 0, 0, 1]])
nib.save(nib.Nifti1Pair(np.arange(24, dtype=np.float32).reshape((4, 3, 2), order='F'), aff), D + '/pair.hdr')

# An originator (SPM's origin field) of (3, 3, 2) on a 6 x 6 x 4 grid of 2 mm.
hdr = nib.spm99analyze.Spm99AnalyzeHeader()
hdr.set_data_dtype(np.int16)
hdr['origin'][:3] = (3, 3, 2)
img = nib.spm99analyze.Spm99AnalyzeImage(np.ones((6, 6, 4), np.int16), np.diag([2.0, 2.0, 2.0, 1.0]), header=hdr)
nib.save(img, D + '/origin.hdr')

with open(D + '/report.txt', 'w') as f:
    f.write('\n'.join(lines) + '\n')
