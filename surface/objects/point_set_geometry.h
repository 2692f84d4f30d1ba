// Centre and box of a set of points, for the kinds of objects drawn at
// points (segments, spheres, planes, points): the points are free
// coordinates or nodes of a registered parent surface.
#pragma once

// Accumulates points and gives their mean and their box.
class PLIV_PointSet {
 public:
  // Adds one point (3 floats).
  void add(const float *xyz);
  // Adds node n of the registered surface parent_id; false (nothing added)
  // when the surface is not registered or n is outside it.
  bool add_node(const char *parent_id, int n);
  // The mean into cen (unchanged when the set is empty).
  float *centre(float *cen) const;
  // The box (min x, max x, min y, max y, min z, max z) into mM, merged with
  // what mM holds; unchanged when the set is empty.
  float *range(float *mM) const;

 private:
  double sum_[3] = {0, 0, 0};
  float box_[6] = {0, 0, 0, 0, 0, 0};
  long n_ = 0;
};
