// A 1-D table read by URL (http:// or ftp://) through the network layer.
#pragma once

#include "image/mri_image.h"

// A new 1-D table image named after the URL (free with mri_free), or null
// after a message.  Values are kept as they are in the file; the fetched
// copy is removed before the routine returns.
MRI_IMAGE *THD_fetch_1D(const char *url);
