// Records of the fitted component models of a Quorrel run: the requests
// (-model_fit NAME=A,B,...) and the held-condition folds of -fit_condfold.
#pragma once

#include <string>
#include <vector>

// One -model_fit request: a nonnegative mixture of named list models.
struct rsa_fit {
  std::string name;          // at most 127 characters
  std::vector<int> comp;     // list indices of the components, in the order written
  int first_weight = 0;      // slot of its first weight among all fits' weights
  float ridge = 0.01f;       // -fit_ridge
  bool to_neural = false;    // the components' sense differs from the neural one: each enters as 1 - v
};

// Condition folds of -fit_condfold (classic RSA only).
struct rsa_condfold {
  int ncond = 0;                    // conditions (model-matrix order)
  std::vector<int> fold;            // fold number of every condition
  std::vector<int> size;            // conditions in every fold
  std::vector<std::string> label;   // fold labels, by first appearance
  int nfold() const { return (int)size.size(); }
};
