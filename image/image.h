// The image layer: the image record, pixel operations and image files.
#pragma once
#include "image/mri_image.h"
#include "image/mri_image_ops.h"
#include "image/zz_compress.h"
#include "image/image_io.h"
#include "image/warp3d.h"
