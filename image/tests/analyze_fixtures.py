# ANALYZE 7.5 pairs written by nibabel for the reader tests; the expected
# voxel values go next to them as raw little-endian files in x-fastest order.
import struct
import sys
import numpy as np
import nibabel as nib

D = sys.argv[1]
rng = np.random.default_rng(3)
shape = (5, 4, 3)
kinds = [('u1', np.uint8), ('i2', np.int16), ('i4', np.int32), ('f4', np.float32),
         ('f8', np.float64), ('c8', np.complex64)]
for name, dt in kinds:
    if name == 'c8':
        a = (rng.standard_normal(shape) + 1j * rng.standard_normal(shape)).astype(dt)
    elif name in ('f4', 'f8'):
        a = (rng.standard_normal(shape) * 100).astype(dt)
    else:
        a = rng.integers(0, 200, shape).astype(dt) * (1 if name == 'u1' else -37)
        a = a.astype(dt)
    for end, tag in (('<', 'le'), ('>', 'be')):
        hdr = nib.AnalyzeHeader(endianness=end)
        hdr.set_data_dtype(dt)
        img = nib.AnalyzeImage(a, np.diag([2.0, 3.0, 4.0, 1.0]), header=hdr)
        nib.save(img, '%s/%s%s.hdr' % (D, name, tag))
    a.ravel(order='F').astype(a.dtype.newbyteorder('<')).tofile('%s/%s.raw' % (D, name))

# RGB (datatype 128).
rgb = np.zeros(shape, dtype=[('R', 'u1'), ('G', 'u1'), ('B', 'u1')])
vals = rng.integers(0, 256, shape + (3,)).astype(np.uint8)
rgb['R'], rgb['G'], rgb['B'] = vals[..., 0], vals[..., 1], vals[..., 2]
hdr = nib.AnalyzeHeader()
hdr.set_data_dtype(rgb.dtype)
nib.save(nib.AnalyzeImage(rgb, np.eye(4), header=hdr), D + '/rgb.hdr')
np.moveaxis(vals, 3, 0).reshape(3, -1, order='F').T.tofile(D + '/rgb.raw')

# Four dimensions: 8 x 8 x 5 slices, 3 volumes, time step 2.5.
a4 = rng.integers(-1000, 1000, (8, 8, 5, 3)).astype(np.int16)
hdr = nib.AnalyzeHeader(endianness='>')
hdr.set_data_dtype(np.int16)
img = nib.AnalyzeImage(a4, np.diag([1.5, 1.5, 3.0, 1.0]), header=hdr)
img.header.set_zooms((1.5, 1.5, 3.0, 2.5))
nib.save(img, D + '/four.hdr')
a4.ravel(order='F').astype('<i2').tofile(D + '/four.raw')

# The origin and scale factor of the SPM variant: origin in the originator
# field, scale in funused1.
a = rng.integers(-500, 500, (64, 64, 20)).astype(np.int16)
a.ravel(order='F').astype('<i2').tofile(D + '/spm.raw')
for tag, origin, slope, end in (('in', (33, 33, 10), 2.0, '>'), ('x0', (0, 33, 10), 1.0, '<'),
                                ('z20', (33, 33, 20), -3.0, '<'), ('tiny', (0, 0, 0), 1e-7, '<')):
    hdr = nib.spm99analyze.Spm99AnalyzeHeader(endianness=end)
    hdr.set_data_dtype(np.int16)
    hdr['origin'][:3] = origin
    img = nib.spm99analyze.Spm99AnalyzeImage(a, np.eye(4), header=hdr)
    nib.save(img, '%s/spm_%s.hdr' % (D, tag))
    # nibabel chooses its own scale on saving; put the factor under test
    # into funused1 afterwards.
    with open('%s/spm_%s.hdr' % (D, tag), 'r+b') as f:
        f.seek(112)
        f.write(struct.pack(end + 'f', slope))
