// The published continuous colour scales of the colour image ramp: 256
// entries of red, green, blue in 0..1 each.
#pragma once

extern const float kDC_turbo_scale[256][3];
extern const float kDC_magma_scale[256][3];
extern const float kDC_plasma_scale[256][3];
extern const float kDC_viridis_scale[256][3];
