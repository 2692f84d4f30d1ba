// The number of 2-D images the DICOM reader would make of a file (frames,
// or slices of a Siemens mosaic), found without reading pixel data.
#pragma once

// The image count of fname; 0 when it is not a readable DICOM image file.
// Leaves the file's Siemens text (or null) in str_sexinfo.
int mri_imcount_dicom(char *fname);
