// Rotation matrices and quaternions.  Matrices are given as row arrays
// (m[row][col]); rotations act on column vectors.
#pragma once

// Fills the 4x4 matrix mat (four rows of four floats, e.g. from
// PLIV_allocate2D) with the rotation R that turns the direction of v0 into
// that of v1 (R v0 = v1), zeros in column 3 of rows 0-2 and the row
// (0, 0, 0, 1).  Both vectors are normalised in place.  Returns 1, or 0
// after a message for a null argument or a zero-length vector (mat is then
// not written; a vector normalised before the failure stays normalised).
int PLIV_FromToRotation(float *v0, float *v1, float **mat);

// Writes the unit quaternion (x, y, z, w) of the upper-left 3x3 block of
// mat into q.  With the row-array convention it is the quaternion of the
// transpose of the column-vector rotation.  Returns 1.
int PLIV_mattoquat(float **mat, float *q);

// Quaternions stored (x, y, z, w), w the scalar.  The viewer's trackball
// turns its drags into them; the random transform filler uses them too.
// Rotation by phi about the axis a; a is normalised in place.
void PLIV_axis_to_quat(float a[3], float phi, float q[4]);
// Scales q to unit length; a zero quaternion is left as it is.
void PLIV_normalize_quat(float q[4]);
// The rotation matrix of the quaternion q (unit length expected), m[r][c]
// row r column c of the rotation R(q) acting on column vectors.
void PLIV_build_rotmatrix(float m[4][4], const float q[4]);
