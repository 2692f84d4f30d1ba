// The image layer: the image record, pixel operations and image files.
#pragma once
#include "image/dicom_access.h"
#include "image/dicom_conditions.h"
#include "image/dicom_dictionary.h"
#include "image/dicom_dump.h"
#include "image/dicom_objects.h"
#include "image/dicom_parser.h"
#include "image/image_io.h"
#include "image/image_mixes.h"
#include "image/mri_image.h"
#include "image/mri_image_ops.h"
#include "image/warp3d.h"
#include "image/zz_compress.h"
