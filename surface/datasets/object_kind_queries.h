// The record of routines of one kind of displayable object: its centre,
// range and information text, filled by the module that owns the kind when
// the program starts (PLIV_install_object_kind_queries, of
// surface/objects/object_kind_installers.h, for the kinds of this library;
// the viewer adds graph links and the reports it writes).
// The dispatchers of object_centre_range.h hand an object to the record of
// its kind.
//
//   PLIV_KindQueryTable t = PLIV_kind_query_table();
//   t.kind[SP_type].center = sphere_centre;
//   PLIV_install_kind_query_table(t);
#pragma once

#include <type_traits>

#include "surface/datasets/object_type_names.h"

// What a view-centre routine reports for one object.
enum PLIV_ViewCentreResult {
  PLIV_CENTRE_FAILED = -1,  // a fatal lack (a graph link without its dataset): the routine has
                            // printed its error and the computation ends, nothing written
  PLIV_CENTRE_SKIP = 0,     // the object does not count
  PLIV_CENTRE_OK = 1        // centre and weights filled
};

// Every member holds a routine: a kind's record starts with the defaults,
// which answer for a kind that has no such routine (center and range fill
// nothing and return null, info gives the "Not ready" text, view_centre
// says the object does not count), and installing a record with a member
// null puts that member's default back.  A kind's own center and range
// fill the caller's buffer and return it.
typedef struct {
  float *(*center)(const void *ado, float *cen);
  float *(*range)(const void *ado, float *mM);
  char *(*info)(const void *ado, int detail);  // new text, the caller frees it
  // The centre (3 floats) a viewer looks at for the object and its weights
  // for the view point and for the rotation centre (0: does not count in
  // that computation); a PLIV_ViewCentreResult.  caller is the name of
  // the computation that asks, under which a failure is reported.
  // Surfaces are weighed by the viewer itself; a kind without this routine
  // does not count.
  int (*view_centre)(const void *ado, const char *caller, float centre[3], int *view_weight, int *rota_weight);
} PLIV_ADO_KindQueries;

// The records of every kind, indexed by kind code: the one record the
// kinds' modules install.
typedef struct {
  PLIV_ADO_KindQueries kind[N_DO_TYPES];
} PLIV_KindQueryTable;

// The records in force; the reference stays valid for the whole run.
const PLIV_KindQueryTable &PLIV_kind_query_table(void);
// Installs a copy of t (a null member of any kind's record: its default).
void PLIV_install_kind_query_table(const PLIV_KindQueryTable &t);

// The record of one kind in the records in force; the defaults for a code
// outside 0..N_DO_TYPES-1.  The reference stays valid for the whole run.
const PLIV_ADO_KindQueries &PLIV_kind_queries(int ObjectType);
// The defaults every kind's record starts with.
const PLIV_ADO_KindQueries &PLIV_default_kind_queries(void);

// Installs the record of the surface datasets' kind; the other kinds'
// installers stand with their modules, all called by
// PLIV_install_object_kind_queries (surface/objects/object_kind_installers.h).
void PLIV_install_dataset_queries(void);

// A change to the kinds' records that lasts for one scope: every record is
// remembered when the scope starts and installed again when it ends.
class PLIV_KindQueriesScope {
 public:
  PLIV_KindQueriesScope();
  ~PLIV_KindQueriesScope();
  PLIV_KindQueriesScope(const PLIV_KindQueriesScope &) = delete;
  PLIV_KindQueriesScope &operator=(const PLIV_KindQueriesScope &) = delete;

  // Sets one member of a kind's record (null puts its default back); a
  // code outside 0..N_DO_TYPES-1 changes nothing.
  template <class Member>
  void set(int ObjectType, Member PLIV_ADO_KindQueries::*slot, std::type_identity_t<Member> value) {
    if (ObjectType < 0 || ObjectType >= N_DO_TYPES) return;
    PLIV_KindQueryTable t = PLIV_kind_query_table();
    t.kind[ObjectType].*slot = value;
    PLIV_install_kind_query_table(t);
  }

 private:
  PLIV_KindQueryTable saved_;
};
