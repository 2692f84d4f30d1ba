// Image files: raw specifications, 1-D numeric text tables (files, streams,
// inline forms) and the image writers.
#pragma once
#include "image/files/mri_1D_fromstring.h"
#include "image/files/mri_1D_pipe.h"
#include "image/files/mri_read_1D.h"
#include "image/files/mri_read_3D.h"
#include "image/files/mri_write.h"
