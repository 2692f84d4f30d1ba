// The result of a where-am-I query: zones, one per distance level, each
// holding as parallel arrays every label found at that level with its atlas,
// code, probability, distance and two optional web addresses.
//
// A zone owns copies of all its texts; a query owns its zones.  Release a
// query with Free_Atlas_Query and a zone that is not (yet) in a query with
// Free_Atlas_Zone; both return null so that callers overwrite their pointer.
#pragma once

struct ATLAS_ZONE {
  int N_label;        // entries in each array below (all null while 0)
  int level;          // 0 at the focus point, else the search distance
  char** label;       // owned texts
  int* code;          // region code, -1 for none
  char** atname;      // owned texts, entries may be null
  float* prob;        // 0..1, -1 (none) or -2 (MPM)
  float* radius;      // distance at which the label was met, >= 0 or -1
  char** webpage;     // owned texts, entries may be null
  char** connection;  // owned texts, entries may be null
};

struct ATLAS_QUERY {
  int N_zone;
  ATLAS_ZONE** zone;  // owned zones in the order they were added
};

// Creates a zone of the level (zn null) and, with a label, appends one
// label to it.  Returns the zone (zn itself when given); null after a
// rejected probability or distance (zn is then left as it was and still
// belongs to the caller); zn unchanged after a level mismatch or when
// memory runs out.
ATLAS_ZONE* Atlas_Zone(ATLAS_ZONE* zn, int level, const char* label, int code, float prob, float within,
                       const char* aname, const char* webpage, const char* connpage);

// The first zone of that level in the query, or a new empty zone of the
// level that is not in the query (the caller owns it until it adds it);
// null for a null query.
ATLAS_ZONE* Get_Atlas_Zone(ATLAS_QUERY* wami, int level);

// Adds the zone unless that very zone is already in the query; creates the
// query when wami is null.  Returns the query.
ATLAS_QUERY* Add_To_Atlas_Query(ATLAS_QUERY* wami, ATLAS_ZONE* zn);

ATLAS_ZONE* Free_Atlas_Zone(ATLAS_ZONE* zn);
ATLAS_QUERY* Free_Atlas_Query(ATLAS_QUERY* wami);

// Sorts the zones by level, ascending; equal levels keep their order.
void Sort_Atlas_Query_Zones(ATLAS_QUERY* wami);

// Print to standard error.
void Show_Atlas_Zone(ATLAS_ZONE* zn);
void Show_Atlas_Query(ATLAS_QUERY* wami);
