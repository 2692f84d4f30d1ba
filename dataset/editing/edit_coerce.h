// Conversion of value arrays between datum kinds, with given or automatic
// scale factors (output = input * factor; 0 and 1 mean unscaled), the
// whole-number test, a symmetric float clip and the misfit measure of
// floats stored as scaled shorts. The caller owns every array; output
// arrays must not overlap the input.
#pragma once

#include <cstdint>

// Unscaled conversion (inputs byte, short, float, double, complex, rgb;
// outputs byte, short, float, double, complex).
void EDIT_coerce_type(int nxyz, int itype, void *ivol, int otype, void *ovol);
// Scaled conversion (rgb input only when the factor is 0 or 1).
void EDIT_coerce_scale_type(int nxyz, float fac, int itype, void *ivol, int otype, void *ovol);
// Scales down only when the data exceed the output kind's range; returns
// the factor used (0 = none).
float EDIT_coerce_autoscale(int nxyz, int itype, void *ivol, int otype, void *ovol);
// Always stretches to the full byte/short/int range; returns the factor.
float EDIT_coerce_autoscale_new(int nxyz, int itype, void *ivol, int otype, void *ovol);
// Scales unless the data are whole numbers within range (top > 0 replaces
// the kind's largest value); returns the factor.
float EDIT_convert_dtype(int nxyz, int itype, void *ivol, int otype, void *ovol, int top);
// 1 when every value is a whole number (complex: 0; integer kinds: 1).
int is_integral_data(int nxyz, int itype, void *ivol);
// Clips to -top..top in place (nothing when top <= 0).
void EDIT_clip_float(float top, int nxyz, float *vol);
// Only voxels whose mask byte is non-zero count in the misfit (null = all).
void EDIT_set_misfit_mask(uint8_t *mmm);
// Mean relative misfit (0..1) of shorts*factor against the floats.
float EDIT_scale_misfit(int nxyz, float fac, short *sar, float *far);
// Graded warning when the misfit exceeds 9%.
void EDIT_warn_scale_misfit(const char *lab, int ib, int nxyz, float fac, short *sar, float *far);
// Largest absolute value (magnitude for complex; 0 for int, rgb, others).
float KDX_vol_amax(int nx, int ny, int nz, int kind, void *ar);
