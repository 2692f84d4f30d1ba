// Identity and kinship questions about the objects of a displayable-object
// vector: labels from identifier codes and back, a surface by file name,
// mappability, the kinship code of two surfaces, relations at a level and
// single-entry tests.  Read-only: texts returned belong to the objects.  A
// vector is given with the number of entries to look at (0 or below finds
// nothing).  Errors go to standard error under the surface library's head;
// those marked "logged" also reach the message log.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/display_objects.h"

// Kinship codes of PLIV_WhatAreYouToMe.
enum PLIV_DOMAIN_KINSHIPS {
  PLIV_KIN_NOT_RELATED = 0,
  PLIV_KIN_SAME = 1,
  PLIV_KIN_SO1_IS_PARENT = 2,
  PLIV_KIN_SO2_IS_PARENT = 3,
  PLIV_KIN_SAME_PARENT = 4,
  PLIV_KIN_CLOSE_LIMIT = 5,  // never returned
  PLIV_KIN_SO1_IS_GRANDPARENT = 6,
  PLIV_KIN_SO2_IS_GRANDPARENT = 7,
  PLIV_KIN_SAME_GRANDPARENT = 8,
  PLIV_KIN_SAME_NODE_COUNT = 9
};

// The notice given when a surface's side is not known.
extern const char PLIV_SIDES_UNCLEAR_NOTICE[];

// Label of the first surface (volume object) whose idcode_str equals the
// code; null for a null code or no match.  No message.
const char *PLIV_find_SOLabel_from_idcode(const char *idcode, const PLIV_DO *dov, int N_dov);
const char *PLIV_find_VOLabel_from_idcode(const char *idcode, const PLIV_DO *dov, int N_dov);
// Identifier code of the one surface / volume object / object of any kind
// that the label names: an exact match, else one label containing it, else
// one containing it without regard to case.  Two matches in one pass give
// null after that pass's error (not logged); no match gives null.
const char *PLIV_find_SOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov);
const char *PLIV_find_VOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov);
const char *PLIV_find_ADOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov);
// The one surface whose compared name (its coordinate file for SureFit and
// 1D surfaces, its file name otherwise) contains the file part of name;
// null when none, or after an error (logged) when two do.  A surface of a
// file type with no compared name is passed over with a warning.
PLIV_SurfaceObject *PLIV_find_named_SOp_inDOv(const char *name, const PLIV_DO *dov, int N_dov);
// The one volume object of dov whose first element comes from the dataset
// header named name (exact text); null when none, for null arguments, and
// after "Volume name %s\nis not a unique identifier." when two match.
PLIV_VolumeObject *PLIV_find_named_VOp_inDOv(const char *name, const PLIV_DO *dov, int N_dov);
// True when the surface has a local-domain parent / is its own.
bool PLIV_ismappable(const PLIV_SurfaceObject *SO);
bool PLIV_isINHmappable(const PLIV_SurfaceObject *SO);
// The kinship code (PLIV_KIN_*) of two surfaces; 0 on every failure
// (errors for two nulls or a missing idcode_str).
int PLIV_WhatAreYouToMe(const PLIV_SurfaceObject *SO1, const PLIV_SurfaceObject *SO2);
// Related at level 1 (close kin, same side), 2 (any kin, same side) or 3
// (any kin).  Side mismatches print notices (at level 2 every 25th time);
// another level is an error (logged) and false.
bool PLIV_isRelated_SO(const PLIV_SurfaceObject *SO1, const PLIV_SurfaceObject *SO2, int level);
// Relation of objects of any kind (the level matters only for surfaces);
// false with an error for kinds that have no relation rule.
bool PLIV_isRelated(const void *ado1, const void *ado2, int level);
// True when the entry is a surface whose Group equals group.  A null group
// ("Null Group") or a surface without group is an error (logged), false.
bool PLIV_isSO_G(PLIV_DO dov, const char *group);
// True when the entry's ObjectType is Surface (1).
bool PLIV_isSO(PLIV_DO dov);
// True when the entry's type is VO (15).
bool PLIV_isVO(PLIV_DO dov);
