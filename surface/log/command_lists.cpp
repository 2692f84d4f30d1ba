/*
 * Builds lists of engine commands, checks and fills the command records, and frees both. A record
 * starts zeroed in PLIV_InitializeEngineListData; PLIV_RegisterEngineListCommand then fills at
 * most one field per call and, except with SEI_In, links the record into the list. A field is
 * refused once its destination is set, and matrices and vectors given by value are copied and
 * flagged as owned. The list carries PLIV_FreeEngineListData as its destructor, so destroying it
 * frees the records it still holds.
 */
#include "surface/log/command_lists.h"

#include <cstdlib>
#include <cstring>

#include "runtime/trace.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"
#include "surface/log/trace_stack.h"

namespace {

// The error head alone, for the reports that are printed but not logged.
void error_head(const char *routine, int line) {
  std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, "command_lists.cpp", line);
}

bool in_list(const DList *list, const EngineData *ED) {
  for (const DListElmt *e = list->head; e != nullptr; e = e->next)
    if (e->data == ED) return true;
  return false;
}

// The destination and source fields of a field code, or false for codes
// that name no field.
bool field_slots(EngineData *ED, int Fld, int **dest, int **src) {
  *src = nullptr;
  // Both results point into ED itself, so writing through them marks the record. The codes without
  // a source slot (cp, fp, ip, ngr and nel) leave *src null, which the caller must test.
  switch (Fld) {
    case SEF_fm: *dest = &ED->fm_destination, *src = &ED->fm_source; return true;
    case SEF_im: *dest = &ED->im_destination, *src = &ED->im_source; return true;
    case SEF_fv3: *dest = &ED->fv3_destination, *src = &ED->fv3_source; return true;
    case SEF_iv3: *dest = &ED->iv3_destination, *src = &ED->iv3_source; return true;
    case SEF_fv15: *dest = &ED->fv15_destination, *src = &ED->fv15_source; return true;
    case SEF_iv15: *dest = &ED->iv15_destination, *src = &ED->iv15_source; return true;
    case SEF_i: *dest = &ED->i_destination, *src = &ED->i_source; return true;
    case SEF_f: *dest = &ED->f_destination, *src = &ED->f_source; return true;
    case SEF_s: *dest = &ED->s_destination, *src = &ED->s_source; return true;
    case SEF_vp: *dest = &ED->vp_destination, *src = &ED->vp_source; return true;
    case SEF_cp: *dest = &ED->cp_destination; return true;
    case SEF_fp: *dest = &ED->fp_destination; return true;
    case SEF_ip: *dest = &ED->ip_destination; return true;
    case SEF_iv200: *dest = &ED->iv200_destination, *src = &ED->iv200_source; return true;
    case SEF_fv200: *dest = &ED->fv200_destination, *src = &ED->fv200_source; return true;
    case SEF_ivec: *dest = &ED->ivec_destination, *src = &ED->ivec_source; return true;
    case SEF_fvec: *dest = &ED->fvec_destination, *src = &ED->fvec_source; return true;
    case SEF_ngr: *dest = &ED->ngr_destination; return true;
    case SEF_nel: *dest = &ED->nel_destination; return true;
    default: return false;
  }
}

// Fields whose value is copied from what FldValp points to.
bool copies_value(int Fld, bool PassByPointer) {
  // Lets the caller refuse a null FldValp before it is read. SEF_s is absent because null text is
  // stored as an empty string, and plain pointer fields because null is simply stored. Matrices
  // and vectors count only when copied.
  switch (Fld) {
    case SEF_fv3:
    case SEF_iv3:
    case SEF_fv15:
    case SEF_iv15:
    case SEF_fv200:
    case SEF_iv200:
    case SEF_i:
    case SEF_f: return true;
    case SEF_fm:
    case SEF_im:
    case SEF_ivec:
    case SEF_fvec: return !PassByPointer;
    default: return false;
  }
}

// A by-value copy of an N_rows x N_cols matrix of 4-byte values.
template <typename T>
bool copy_matrix(const char *FuncName, EngineData *ED, T ***field, unsigned char *owned, int *owned_rows, void *FldValp,
                 const char *name) {
  if (*field != nullptr) {
    if (std::strcmp(name, "fm") == 0)
      std::fprintf(stderr, "Error %s: Passing by value and EngineData->fm is not NULL. Clean up your act.\n", FuncName);
    else
      std::fprintf(stderr, "Error %s: Passing by value and EngineData->im is not NULL. Clean up your act.\n", FuncName);
    return false;
  }
  // The matrix arrives as bare row pointers, so its size can come only from the record: N_rows and
  // N_cols must be set before this call.
  if (ED->N_rows <= 0 || ED->N_cols <= 0) {
    std::fprintf(stderr, "Error %s: EngineData->N_rows or EngineData->N_cols is 0.\n", FuncName);
    return false;
  }
  auto **m = static_cast<T **>(PLIV_allocate2D(ED->N_rows, ED->N_cols, 4));
  if (m == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate %s.\n", FuncName, name);
    return false;
  }
  auto **src = static_cast<T **>(FldValp);
  // Each row is a separate block, so rows are copied one at a time: N_rows 3 and N_cols 4 give
  // three copies of 16 bytes. The row count is then kept apart because PLIV_FreeEngineListData
  // frees by it, whatever N_rows says by then.
  for (int r = 0; r < ED->N_rows; ++r) std::memcpy(m[r], src[r], sizeof(T) * static_cast<size_t>(ED->N_cols));
  *field = m;
  *owned = 1;
  *owned_rows = ED->N_rows;
  return true;
}

// A by-value copy of an int or float vector.
template <typename V, typename T>
bool copy_vector(const char *FuncName, V **field, unsigned char *owned, const V *given, const char *name) {
  if (*field != nullptr) {
    // A preset ivec fails without a word; a preset fvec says so.
    if (std::strcmp(name, "fvec") == 0)
      std::fprintf(stderr, "Error %s: Passing by value and EngineData->fvec is not NULL. Clean up your act.\n",
                   FuncName);
    return false;
  }
  // A count of zero or less is accepted only with a null v: n 0 or n -2 is then stored as n 0 with
  // a null v. The same count beside a non-null v is refused as contradictory.
  if (given->n <= 0 && given->v != nullptr) {
    std::fprintf(stderr, "Error %s: %s->n <= 0 while %s->v is not NULL. Clean up your act.\n", FuncName, name, name);
    return false;
  }
  *owned = 1;
  auto *vec = static_cast<V *>(std::calloc(1, sizeof(V)));
  if (vec == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return false;
  }
  *field = vec;
  const int n = given->n > 0 ? given->n : 0;
  if (n > 0) {
    // If this allocation fails, the vector is already attached and flagged as owned, with n 0 and
    // v null, so PLIV_FreeEngineListData still releases it.
    vec->v = static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(n)));
    if (vec->v == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      return false;
    }
    std::memcpy(vec->v, given->v, sizeof(T) * static_cast<size_t>(n));
  }
  vec->n = n;
  return true;
}

}  // namespace

DList *PLIV_CreateList(void) {
  static const char FuncName[] = "PLIV_CreateList";
  auto *list = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (list == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for list.\n", FuncName);
    return nullptr;
  }
  // This destructor is what lets dlist_destroy free the records of a list that still has elements.
  dlist_init(list, PLIV_FreeEngineListData);
  return list;
}

// Accepts codes strictly between SE_Empty and SE_BadCode. The zeroed block matters: destinations
// of 0 mean unset, and the null pointers and clear owned flags are what the registering and
// freeing code starts from.
EngineData *PLIV_InitializeEngineListData(int CommandCode) {
  static const char FuncName[] = "PLIV_InitializeEngineListData";
  if (CommandCode <= SE_Empty || CommandCode >= SE_BadCode) {
    std::fprintf(stderr, "Error %s: Bad command code.\n", FuncName);
    return nullptr;
  }
  auto *ED = static_cast<EngineData *>(std::calloc(1, sizeof(EngineData)));
  if (ED == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for ED.\n", FuncName);
    return nullptr;
  }
  ED->CommandCode = CommandCode;
  std::strcpy(ED->s, "NOTHING");
  return ED;
}

// Works in three stages: check the arguments, fill the field, place the record. A command is
// placed once, and further fields are added with SEI_In and the element that first call returned.
// Since filling comes before placing, a record whose insertion fails keeps its new value, and a
// retry with the same field is refused; SEF_Empty places it without filling anything.
DListElmt *PLIV_RegisterEngineListCommand(DList *list, EngineData *ED, int Fld, void *FldValp, int Src, void *Srcp,
                                          bool PassByPointer, int InsertAt, DListElmt *Element) {
  static const char FuncName[] = "PLIV_RegisterEngineListCommand";

  // Only these four fields have an owned flag to tell a borrowed pointer from a private copy.
  if (PassByPointer && Fld != SEF_im && Fld != SEF_fm && Fld != SEF_ivec && Fld != SEF_fvec) {
    PLIV_SL_Err("Cannot use PassByPointer except with SEF_im || SEF_fm || SEF_ivec || SEF_fvec");
    return nullptr;
  }
  if (list == nullptr) {
    error_head(FuncName, __LINE__);
    std::fprintf(stderr, "list has not been initialized.\n");
    PLIV_print_trace_stack();
    return nullptr;
  }
  if (ED == nullptr) {
    error_head(FuncName, __LINE__);
    std::fprintf(stderr, "NULL EngineData.\n");
    return nullptr;
  }

  // SEI_In adds to a record already placed, so Element must hold this very ED, and Src and Srcp
  // must equal those stored in it.
  if (InsertAt == SEI_In) {
    if (Element == nullptr) {
      PLIV_SL_Err("NULL element with SEI_In");
      return nullptr;
    }
    if (Element->data != ED) {
      error_head(FuncName, __LINE__);
      std::fprintf(stderr, "EngineData is different from initializing call for Element.\n");
      return nullptr;
    }
    if (ED->Src != Src) {
      error_head(FuncName, __LINE__);
      std::fprintf(stderr, "Src is different from initializing call for Element.\n");
      return nullptr;
    }
    if (ED->Srcp != Srcp) {
      error_head(FuncName, __LINE__);
      std::fprintf(stderr, "Srcp is different from initializing call for Element.\n");
      return nullptr;
    }
  } else {
    if (ED->CommandCode == SE_Empty) std::fprintf(stderr, "Error in %s: Empty code string.\n", FuncName);
    if (ED->CommandCode == SE_BadCode) std::fprintf(stderr, "Error in %s: Bad code string.\n", FuncName);
    // The first placement binds the record to its Srcp. A null stored Srcp takes the given one,
    // while a non-null one must match, so a record cannot move from one source to another.
    if (ED->Srcp == nullptr || ED->Srcp == Srcp) {
      ED->Srcp = Srcp;
      ED->Src = Src;
    } else {
      std::fprintf(stderr, "Error %s: Attempting to assign a Srcp to a structure that has a different Srcp.\n",
                   FuncName);
      return nullptr;
    }
    // A record held twice would be freed twice.
    if (in_list(list, ED)) {
      std::fprintf(stderr, "Error %s: EngineData is already in the list; add fields with SEI_In.\n", FuncName);
      return nullptr;
    }
  }

  if (Fld != SEF_Empty) {
    int *dest = nullptr, *src = nullptr;
    if (!field_slots(ED, Fld, &dest, &src)) {
      std::fprintf(stderr, "Error %s: Not setup for field %d yet.\n", FuncName, Fld);
      return nullptr;
    }
    // Nonzero means the field is taken. With CommandCode 7, filling SEF_i from Src 2 sets
    // i_destination to 7 and i_source to 2, and a second SEF_i call stops here.
    if (*dest != 0) {
      std::fprintf(stderr, "Error %s: field %d has a preset destination (%d).\n", FuncName, Fld, *dest);
      return nullptr;
    }
    if (FldValp == nullptr && copies_value(Fld, PassByPointer)) {
      std::fprintf(stderr, "Error %s: NULL value for field %d.\n", FuncName, Fld);
      return nullptr;
    }
    bool ok = true;
    switch (Fld) {
      case SEF_fv3: std::memcpy(ED->fv3, FldValp, sizeof ED->fv3); break;
      case SEF_iv3: std::memcpy(ED->iv3, FldValp, sizeof ED->iv3); break;
      case SEF_fv15: std::memcpy(ED->fv15, FldValp, sizeof ED->fv15); break;
      case SEF_iv15: std::memcpy(ED->iv15, FldValp, sizeof ED->iv15); break;
      case SEF_fv200: std::memcpy(ED->fv200, FldValp, sizeof ED->fv200); break;
      case SEF_iv200: std::memcpy(ED->iv200, FldValp, sizeof ED->iv200); break;
      case SEF_i: ED->i = *static_cast<int *>(FldValp); break;
      case SEF_f: ED->f = *static_cast<float *>(FldValp); break;
      case SEF_s: {
        const char *text = static_cast<const char *>(FldValp);
        // The limit counts the terminator: with PLIV_MAX_STRING_LENGTH at 1000, a text of 999
        // characters fits and one of 1000 is refused, leaving the former text in place.
        if (text == nullptr) {
          ED->s[0] = '\0';
        } else if (std::strlen(text) >= PLIV_MAX_STRING_LENGTH) {
          std::fprintf(stderr, "Error %s: string in FldValp is longer than PLIV_MAX_STRING_LENGTH.\n", FuncName);
          ok = false;
        } else {
          std::strcpy(ED->s, text);
        }
        break;
      }
      // From here to SEF_nel only the caller's address is stored, so the data behind it must
      // outlive the record's use and is not freed with the record.
      case SEF_ip: ED->ip = static_cast<int *>(FldValp); break;
      case SEF_fp: ED->fp = static_cast<float *>(FldValp); break;
      case SEF_cp: ED->cp = static_cast<char *>(FldValp); break;
      case SEF_vp: ED->vp = FldValp; break;
      case SEF_ngr: ED->ngr = FldValp; break;
      case SEF_nel: ED->nel = FldValp; break;
      case SEF_fm:
        if (PassByPointer) {
          ED->fm = static_cast<float **>(FldValp);
          ED->fm_owned = 0;
        } else {
          ok = copy_matrix(FuncName, ED, &ED->fm, &ED->fm_owned, &ED->fm_owned_rows, FldValp, "fm");
        }
        break;
      case SEF_im:
        if (PassByPointer) {
          ED->im = static_cast<int **>(FldValp);
          ED->im_owned = 0;
        } else {
          ok = copy_matrix(FuncName, ED, &ED->im, &ED->im_owned, &ED->im_owned_rows, FldValp, "im");
        }
        break;
      case SEF_ivec:
        if (PassByPointer) {
          ED->ivec = static_cast<PLIV_IntVector *>(FldValp);
          ED->ivec_owned = 0;
        } else {
          ok = copy_vector<PLIV_IntVector, int>(FuncName, &ED->ivec, &ED->ivec_owned,
                                                static_cast<const PLIV_IntVector *>(FldValp), "ivec");
        }
        break;
      case SEF_fvec:
        if (PassByPointer) {
          ED->fvec = static_cast<PLIV_FloatVector *>(FldValp);
          ED->fvec_owned = 0;
        } else {
          ok = copy_vector<PLIV_FloatVector, float>(FuncName, &ED->fvec, &ED->fvec_owned,
                                                    static_cast<const PLIV_FloatVector *>(FldValp), "fvec");
        }
        break;
      default: break;
    }
    // Returning before the marks are written leaves the destination at 0, so a failed field does
    // not look filled.
    if (!ok) return nullptr;
    *dest = ED->CommandCode;
    if (src != nullptr) *src = Src;
  }

  int rc = 0;
  DListElmt *placed = nullptr;
  switch (InsertAt) {
    case SEI_AtHead:
      rc = dlist_ins_prev(list, list->head, ED);
      placed = list->head;
      break;
    case SEI_AtTail:
      rc = dlist_ins_next(list, list->tail, ED);
      placed = list->tail;
      break;
    case SEI_BeforeElement:
    case SEI_AfterElement:
      if (Element == nullptr) std::fprintf(stderr, "Error %s: NULL Element!\n", FuncName);
      if (InsertAt == SEI_BeforeElement) {
        rc = dlist_ins_prev(list, Element, ED);
        placed = Element != nullptr ? Element->prev : list->head;
      } else {
        rc = dlist_ins_next(list, Element, ED);
        placed = Element != nullptr ? Element->next : list->head;
      }
      break;
    // The record is already linked, so nothing is inserted and the caller gets back the element it
    // gave.
    case SEI_In: return Element;
    default: std::fprintf(stderr, "Error %s: Bad insertion location!\n", FuncName); return nullptr;
  }
  if (rc != 0) {
    std::fprintf(stderr, "Error %s: Failed to insert element in list.\n", FuncName);
    return nullptr;
  }
  return placed;
}

void PLIV_FreeEngineListData(void *data) {
  static const char FuncName[] = "PLIV_FreeEngineListData";
  auto *ED = static_cast<EngineData *>(data);
  if (ED == nullptr) {
    std::fprintf(stderr, "Warning %s: ED is null, nothing to do!\n", FuncName);
    return;
  }
  // The private copies are released with the row count they were made
  // with; changed dimensions are reported but never leave the copy behind.
  if (ED->fm_owned) {
    // Neither report stops the release: PLIV_free2D ignores a null array, and the row count comes
    // from fm_owned_rows. A copy made with 5 rows is freed as 5 rows even if N_rows has since
    // become 2.
    if (ED->N_rows == 0 || ED->N_cols == 0) std::fprintf(stderr, "Error %s: N_rows or N_cols are 0.\n\a", FuncName);
    if (ED->fm == nullptr) std::fprintf(stderr, "Error %s: ED->fm is NULL, not good here.\n\a", FuncName);
    PLIV_free2D(ED->fm, ED->fm_owned_rows);
    ED->fm = nullptr;
  }
  if (ED->im_owned) {
    if (ED->N_rows == 0 || ED->N_cols == 0) std::fprintf(stderr, "Error %s: N_rows or N_cols are 0.\n\a", FuncName);
    if (ED->im == nullptr) std::fprintf(stderr, "Error %s: ED->im is NULL, not good here.\n\a", FuncName);
    PLIV_free2D(ED->im, ED->im_owned_rows);
    ED->im = nullptr;
  }
  // The values go first, because their address is read from the vector block. In an empty copy v
  // is null, which free accepts.
  if (ED->ivec_owned && ED->ivec != nullptr) {
    std::free(ED->ivec->v);
    std::free(ED->ivec);
  }
  if (ED->fvec_owned && ED->fvec != nullptr) {
    std::free(ED->fvec->v);
    std::free(ED->fvec);
  }
  std::free(ED);
}

bool PLIV_ReleaseEngineListElement(DList *list, DListElmt *element) {
  static const char FuncName[] = "PLIV_ReleaseEngineListElement";
  if (element == nullptr) {
    PLIV_SL_Err("Null element");
    return false;
  }
  void *data = nullptr;
  if (dlist_remove(list, element, &data) != 0) {
    std::fprintf(stderr, "Error %s: Failed to remove element from list.\n", FuncName);
    return false;
  }
  // The removal hands the record back through data instead of freeing it, so it is freed here; a
  // pointer to the record kept by the caller is invalid afterwards.
  if (data != nullptr) PLIV_FreeEngineListData(data);
  return true;
}

DList *PLIV_DestroyList(DList *list) {
  static const char FuncName[] = "PLIV_DestroyList";
  if (list == nullptr) return nullptr;
  // Handing the list back lets a caller assign the result to its own pointer without losing a list
  // that is still in use.
  if (list->size > 0) {
    std::fprintf(stderr, "Error %s: list still contains elements.\n", FuncName);
    return list;
  }
  dlist_destroy(list);
  std::free(list);
  return nullptr;
}

// Relies on the destructor installed by dlist_init, so it also suits lists of other records, such
// as those from PLIV_CreateActionStack. Assigning the null result clears the caller's pointer.
DList *PLIV_EmptyDestroyList(DList *list) {
  if (list == nullptr) return nullptr;
  dlist_destroy(list);
  std::free(list);
  return nullptr;
}

// Casts the data of its elements to EngineData, so it must be given a command list and not another
// kind of DList.
void PLIV_ShowList(DList *list, FILE *stream) {
  static const char FuncName[] = "PLIV_ShowList";
  if (stream == nullptr) stream = stdout;
  if (list == nullptr) {
    std::fprintf(stream, "%s: NULL List.\n", FuncName);
    return;
  }
  if (list->size == 0) {
    std::fprintf(stream, "%s: Empty List.\n", FuncName);
    return;
  }
  std::fprintf(stream, "%s: List of %d elements.\n\t", FuncName, list->size);
  for (DListElmt *e = list->head; e != nullptr; e = e->next) {
    if (e->data == nullptr)
      std::fprintf(stream, "NULL-This should not be | ");
    else
      std::fprintf(stream, "%s | ", PLIV_CommandString(static_cast<EngineData *>(e->data)->CommandCode));
  }
  std::fprintf(stream, "\n");
}

// A null list, an empty list and a head without data all give SE_Empty, a code
// PLIV_InitializeEngineListData refuses, so it cannot be mistaken for a command made there.
int PLIV_GetListNextCommand(DList *list) {
  if (list == nullptr || list->size == 0 || list->head->data == nullptr) return SE_Empty;
  return static_cast<EngineData *>(list->head->data)->CommandCode;
}

// Touches no list or record; the false result tells the caller that nothing was registered.
bool PLIV_RegisterEngineData(void) {
  static const char FuncName[] = "PLIV_RegisterEngineData";
  std::fprintf(stderr, "Error %s: This function is now obsolete. Must use PLIV_RegisterEngineListCommand instead.\n",
               FuncName);
  return false;
}

bool PLIV_FreeEngineData(void) {
  static const char FuncName[] = "PLIV_FreeEngineData";
  std::fprintf(stderr, "Error %s: This function is now obsolete. Must use PLIV_FreeEngineListData instead.\n",
               FuncName);
  return false;
}

bool PLIV_ReleaseEngineData(void) {
  static const char FuncName[] = "PLIV_ReleaseEngineData";
  std::fprintf(stderr, "Error %s: This function is now obsolete. Must use PLIV_ReleaseEngineListElement instead.\n",
               FuncName);
  return false;
}
