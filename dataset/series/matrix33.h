// 3x3 double matrices, vectors and affine maps (x -> M x + v), with Gram
// products, eigen and singular value decompositions, orthogonalisation and
// least-squares point-set fits. Everything is passed by value.
#pragma once

struct dmat3x3 {
  double m[3][3];  // row after row
};
struct fmat3x3 {
  float m[3][3];
};
struct dvec3 {
  double xyz[3];
};
struct daffine3 {
  dvec3 vv;    // translation
  dmat3x3 mm;  // matrix
};
struct dsvd3x3 {
  dmat3x3 u, v;
  dvec3 s;  // A = U diag(s) V^T
};

dmat3x3 mat33_identity(void);
dmat3x3 mat33_mult(dmat3x3 a, dmat3x3 b);
dmat3x3 mat33_transpose(dmat3x3 a);
dvec3 mat33_vec(dmat3x3 a, dvec3 x);
double mat33_det(dmat3x3 a);

dmat3x3 mat33_xtx(dmat3x3 a);
dmat3x3 mat33_xxt(dmat3x3 a);
daffine3 mat33_symeig(dmat3x3 a);
dsvd3x3 mat33_svd(dmat3x3 a);
dmat3x3 mat33_nearest_orthogonal(dmat3x3 a);
dmat3x3 mat33_gram_power(dmat3x3 a, double p);
dmat3x3 mat33_orthogonal_by_power(dmat3x3 a);
dmat3x3 mat33_orthogonal_by_eigen(dmat3x3 a);
daffine3 lsq_rigid_fit(int n, const dvec3 *xp, const dvec3 *yp, const double *wt);
daffine3 lsq_affine_fit(int n, const dvec3 *xp, const dvec3 *yp);
daffine3 lsq_similarity_fit(int n, const dvec3 *xp, const dvec3 *yp, int dim);
