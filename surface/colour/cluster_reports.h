// Readable forms of a cluster list (surface/geometry/surface_clusters.h): the
// options echoed as a command line, a text table of one row per cluster, a
// markup data element "Brenlow" of one row per cluster, a copy of a surface
// dataset limited to the clustered nodes, and a "Node_ROI" dataset giving
// each clustered node the rank of its cluster.
//
//   char *cmd = PLIV_ClustCommandLineFromOpt("Brenlow", SO, opt, nullptr);
//   PLIV_Show_Brenlow_list(list, stdout, 1, cmd, nullptr);
//   PLIV_DSET *ranks = PLIV_Brenlow_list_2_DsetMask(SO, list, 1, "clust_rank");
//   free(cmd); PLIV_FreeDset(ranks);
#pragma once

#include <cstdio>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/log/lists.h"

// The options as one command line (new text, caller frees): "%s -i %s
// -input %s %d -rmm %f " (program, default "Brenlow"; the surface's file
// name, "Qui_Etes_Vous.gii" when it has none, "SOunknown" without a
// surface; InputName; DataColumn; MinDistance), the threshold, size, sort
// and central-node options, then extra (when given).  Null without options.
char *PLIV_ClustCommandLineFromOpt(const char *prog, const PLIV_SurfaceObject *SO, const PLIV_Brenlow_Opt *opt,
                                   const char *extra);

// The cluster table as new text (caller frees): unless opt_text contains
// "No1DColHead" the column descriptions, then the command history, the
// heading row and one row per cluster; detail 1 adds per-cluster headings
// and the first five nodes, detail 2 all nodes.  "NULL cluster list.\n" and
// "Empty cluster list.\n" for a null or empty list.
char *PLIV_Show_Brenlow_list_Info(DList *list, int detail, const char *cmd, const char *opt_text);

// Writes the table to out (standard output when null).  False after
// "Failed in PLIV_Show_Brenlow_list_Info".
bool PLIV_Show_Brenlow_list(DList *list, FILE *out, int detail, const char *cmd, const char *opt_text);

// A new data element "Brenlow" (caller frees with NI_free_element) of 17
// columns per cluster (rank, node count, area, mean, mean |value|, central
// nodes, extreme values and nodes, variance, SEM) with the attributes
// "ColumnLabels" and "CommandLine"; null for a null list.  opt is not read.
NI_element *PLIV_Brenlow_list_2_nel(DList *list, const PLIV_Brenlow_Opt *opt, const char *cmd);

// A new dataset (caller owns, PLIV_FreeDset) with the data columns of dset
// that are not inferred; full keeps every row (rows of unclustered nodes
// holding 0), otherwise only the rows of clustered nodes.  Null after "NULL
// or empty list", "No nodes in list or bad list", "Failed to find node
// index column" or "Failed to create masked copy of input".
PLIV_DSET *PLIV_MaskDsetByClustList(PLIV_DSET *dset, const PLIV_SurfaceObject *SO, DList *list, unsigned char full);

// A new "Node_ROI" dataset named `name` (caller owns) with columns "le Node
// Def" (Node_Index) and "Cluster Rank" (Generic_Int): every surface node
// with rank 0 outside clusters (full; a node in two clusters takes the
// later rank), or the clustered nodes only, cluster by cluster.  Null after
// "NULL or empty list", "Failed to allocate NodeIndex and or Val" or a
// failed column append.
PLIV_DSET *PLIV_Brenlow_list_2_DsetMask(const PLIV_SurfaceObject *SO, DList *list, unsigned char full,
                                        const char *name);
