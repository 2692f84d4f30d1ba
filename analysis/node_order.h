// Rows of surface datasets placed by node: the node index that a surface
// dataset's rows carry (its node list), checked, and every input of an
// analysis put into one node order so that row i of each holds the same
// node.
#pragma once

#include <string>
#include <vector>

struct THD_3DIM_DATASET;

// The node of each row of ds: its node list when it carries one for every
// row, otherwise rows 0..n-1 are nodes 0..n-1.  *carried (when given) says
// whether the dataset carries a list.
std::vector<int> THD_row_nodes(const THD_3DIM_DATASET *ds, bool *carried = nullptr);
// Whether ds carries a node list for every row (without building one).
bool THD_carries_node_list(const THD_3DIM_DATASET *ds);

// "" when nodes is a usable node list: every index 0 or more and none
// listed twice.  Otherwise the first problem, e.g. "node index -4 at row 3
// is negative" or "node 7 is listed at rows 2 and 9" (rows count from 0).
std::string THD_node_list_problem(const std::vector<int> &nodes);

// Fills rows with, for each node ref[i], the row of nodes that holds it,
// and returns "".  Both lists are usable (above) and of one length; when
// nodes misses a node of ref, returns the problem ("no value for node 17")
// and rows is left unspecified.
std::string THD_node_order(const std::vector<int> &ref, const std::vector<int> &nodes, std::vector<int> &rows);

// Moves the values of every sub-brick of ds (loaded) so that row i holds
// what row rows[i] held, and gives ds the node list nodes (one per row).
// False, with ds unchanged, when a sub-brick has no data or the sizes do
// not match.
bool THD_reorder_node_rows(THD_3DIM_DATASET *ds, const std::vector<int> &rows, const std::vector<int> &nodes);
