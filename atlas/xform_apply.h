// Carrying points (RAI order, mm) through transforms and chains, and two
// conveniences that transform points between two named spaces.
#pragma once

#include "atlas/space_registry.h"

// 0 done, non-zero failed (unknown type, or fewer values than the type
// needs).  The transform's inverse flag may be made concrete in place.
int xform_one_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z);
int affine_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z);
int twopiece_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z);
int twelvepiece_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z);

// Applies every transform in order; 0 done (also for an empty chain, which
// gives 0,0,0), -1 when one failed (outputs 0,0,0).
int chain_xform_point(ATLAS_XFORM_LIST* xfl, float* xout, float* yout, float* zout, float x, float y,
                      float z);

// One point between two named spaces; 0 done, -1 no chain.
int wami_xform_coords_xyz(const char* srcspace, const char* destspace, float x, float y, float z,
                          float* xout, float* yout, float* zout);

// n points (x,y,z each) printed as "%.3f %.3f %.3f" to the named file
// (written beside its name and moved into place; a taken name is replaced
// only under the overwrite switch) or standard output; 0 done, -1 failed.
int wami_xform_coords_print(float* coords, int ncoords, const char* srcspace, const char* destspace,
                            const char* outfile);
