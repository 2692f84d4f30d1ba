/*
 * Finds objects of the displayable vector by id code, label or file name, and decides how closely
 * two objects are related. Label searches share one routine, driven by a small record per object
 * family, that loosens the match over three passes and gives up when a match is ambiguous. For
 * surfaces, the codes of the surface, its domain parent and its grandparent are turned into a
 * kinship value, which a level then cuts off and, at levels 1 and 2, a side check narrows further.
 * Other kinds are compared by type, parent code or own code.
 */
#include "viewer/objects/surface_relations.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_file_codes.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// Two missing strings don't match. The kinship tests depend on this: otherwise two surfaces
// without a parent code would count as siblings.
bool same_text(const char *a, const char *b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Reads the common header at the start of the object, so OP must be non-null and of a kind that
// begins with that header.
const PLIV_DO_Header *head_of(const PLIV_DO &d) { return static_cast<const PLIV_DO_Header *>(d.OP); }

// The first entry with the code ends the search even if its label is null, so a null result
// doesn't tell an unknown code from an object without a label.
const char *label_from_code(const char *idcode, const PLIV_DO *dov, int N_dov, int kind) {
  if (idcode == nullptr || dov == nullptr) return nullptr;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType != kind || dov[i].OP == nullptr) continue;
    if (same_text(head_of(dov[i])->idcode_str, idcode)) return head_of(dov[i])->Label;
  }
  return nullptr;
}

// One family of label lookups: which entries count, how their label and
// code are read, the messages and the label shown for the first match.
struct LabelFamily {
  // Name under which the shared routine reports its errors.
  const char *routine;
  int kind;  // -1: every entry
  // Takes one string, the label searched for; partial_msg takes three: that label, the first
  // match's label and the second's. The formats must keep to these counts.
  const char *exact_msg;
  const char *partial_msg;
  const char *(*label)(const PLIV_DO &);
  const char *(*code)(const PLIV_DO &);
  const char *(*first_label)(const char *code, const PLIV_DO *dov, int N_dov);
};

// Pass 1 wants equality, pass 2 a label containing the text, pass 3 the same in any case. With
// labels "lh.pial" and "lh.pial_b", searching "lh.pial" succeeds in pass 1, "pial" hits both in
// pass 2 and gives null after an error, and "PIAL_B" finds the second in pass 3.
const char *code_from_label(const LabelFamily &f, const char *label, const PLIV_DO *dov, int N_dov) {
  const char *FuncName = f.routine;
  if (label == nullptr || dov == nullptr) return nullptr;
  for (int pass = 1; pass <= 3; ++pass) {
    int first = -1;
    for (int i = 0; i < N_dov; ++i) {
      if (dov[i].OP == nullptr || (f.kind >= 0 && dov[i].ObjectType != f.kind)) continue;
      const char *lbl = f.label(dov[i]);
      if (lbl == nullptr) continue;
      bool hit = false;
      if (pass == 1) hit = std::strcmp(lbl, label) == 0;
      else if (pass == 2) hit = PLIV_iswordin(lbl, label) != 0;
      else hit = PLIV_iswordin_ci(lbl, label) != 0;
      if (!hit) continue;
      // The first hit is only remembered, because the rest of the vector must be scanned before it
      // is known to be unique.
      if (first < 0) {
        first = i;
        continue;
      }
      if (pass == 1) {
        PLR_Err(f.exact_msg, label);
      } else {
        const char *fl = f.first_label(f.code(dov[first]), dov, N_dov);
        PLR_Err(f.partial_msg, label, fl != nullptr ? fl : "", lbl);
      }
      return nullptr;
    }
    // A single hit ends the search before any looser pass, so an exact label wins over labels that
    // merely contain it.
    if (first >= 0) return f.code(dov[first]);
  }
  return nullptr;
}

const char *rec_label(const PLIV_DO &d) { return head_of(d)->Label; }
const char *rec_code(const PLIV_DO &d) { return head_of(d)->idcode_str; }
const char *ado_label(const PLIV_DO &d) { return PLIV_ADO_sLabel(d.OP); }
const char *ado_code(const PLIV_DO &d) { return PLIV_ADO_idcode(d.OP); }
// Goes back from code to object through the vector, because entries of mixed kinds have no single
// label lookup by kind.
const char *ado_first_label(const char *code, const PLIV_DO *dov, int N_dov) {
  const int i = PLIV_whichDO(code, dov, N_dov);
  return i >= 0 ? PLIV_ADO_sLabel(dov[i].OP) : "";
}

// The name a surface is found by, for its file type (the coordinate file
// of a two-file type); null when the type is read from no file.  *supported
// is false for such types.
const char *compared_name(const PLIV_SurfaceObject *SO, bool *supported) {
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  *supported = t != nullptr && t->read != nullptr;
  // Null with *supported true means something else: the type can be read, but this surface has no
  // file name, and the caller just passes over it.
  if (!*supported) return nullptr;
  return t->two_files() ? SO->Name_coord.FileName : SO->Name.FileName;
}

// Counts side mismatches at level 2 for the whole run, over all pairs of surfaces; it is never
// reset and serves only to space out the note.
int level2_mismatches = 0;

// The parent code objects are related by.
const char *relation_parent_code(const void *ado) { return PLIV_ADO_Parent_idcode(const_cast<void *>(ado)); }

}  // namespace

const char PLIV_SIDES_UNCLEAR_NOTICE[] =
    "Surface sides are not clearly defined. If this is in error, consider adding \n"
    "Hemisphere = R  (or L or B) in the spec file\nto make sure surfaces sides are correctly labeled.\n";

const char *PLIV_find_SOLabel_from_idcode(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return label_from_code(idcode, dov, N_dov, SO_type);
}
const char *PLIV_find_VOLabel_from_idcode(const char *idcode, const PLIV_DO *dov, int N_dov) {
  return label_from_code(idcode, dov, N_dov, VO_type);
}

const char *PLIV_find_SOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov) {
  static const LabelFamily f{"PLIV_find_SOidcode_from_label", SO_type, "More than one surface with label %s found.\n",
                             "Found more than one surface with labels partially matching %s.\n"
                             "For example: surfaces %s, and %s .\n",
                             rec_label, rec_code, PLIV_find_SOLabel_from_idcode};
  return code_from_label(f, label, dov, N_dov);
}
const char *PLIV_find_VOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov) {
  static const LabelFamily f{"PLIV_find_VOidcode_from_label", VO_type, "More than one volume with label %s found.\n",
                             "Found more than one volume with labels partially matching %s.\n"
                             "For example: volumes %s, and %s .\n",
                             rec_label, rec_code, PLIV_find_VOLabel_from_idcode};
  return code_from_label(f, label, dov, N_dov);
}
// Kind -1 admits every entry, so a surface and a volume with the same label make it ambiguous.
// Labels and codes are read through the PLIV_ADO accessors rather than the header cast, since the
// kinds are mixed.
const char *PLIV_find_ADOidcode_from_label(const char *label, const PLIV_DO *dov, int N_dov) {
  static const LabelFamily f{"PLIV_find_ADOidcode_from_label", -1, "More than one ADO with label %s found.\n",
                             "Found more than one ADO with labels partially matching %s.\n"
                             "For example: surfaces %s, and %s .\n",
                             ado_label, ado_code, ado_first_label};
  return code_from_label(f, label, dov, N_dov);
}

// The directory part of name is dropped and the rest is searched for, case-sensitively, inside
// each surface's file name. Thus "/data/lh.pial" finds "lh.pial.asc", but with "lh.pial.gii" also
// loaded the result is null after an error. No preference is given to an equal name.
PLIV_SurfaceObject *PLIV_find_named_SOp_inDOv(const char *name, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_find_named_SOp_inDOv";
  if (name == nullptr || dov == nullptr) return nullptr;
  PLIV_PATH_FILE pf = PLIV_StripPath(name);
  // The caller of PLIV_StripPath frees both strings. The file name moves into a std::string first,
  // so the many returns below have nothing to release.
  std::free(pf.Path);
  if (pf.FileName == nullptr) return nullptr;
  const std::string file = pf.FileName;
  std::free(pf.FileName);
  PLIV_SurfaceObject *found = nullptr;
  const char *found_name = nullptr;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType != SO_type || dov[i].OP == nullptr) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(dov[i].OP);
    bool supported = false;
    const char *cmp = compared_name(SO, &supported);
    // Ends the whole search, not just this entry, even when an earlier surface had matched.
    if (!supported) {
      PLIV_SL_Err("Filetype not supported.");
      return nullptr;
    }
    if (cmp == nullptr || std::strstr(cmp, file.c_str()) == nullptr) continue;
    if (found == nullptr) {
      found = SO;
      found_name = cmp;
      continue;
    }
    char *msg = nullptr;
    const int n = asprintf(&msg,
                           "Error %s:\nSurface name %s\nis not a unique identifier.\nFound %s and %s so far.\n"
                           "Be more specific.\n",
                           FuncName, file.c_str(), found_name, cmp);
    // After a failed asprintf the content of msg is undefined, so the count is tested first; the
    // result is null with or without a message.
    if (n >= 0 && msg != nullptr) {
      PLR_Err("%s", msg);
      // The message list gets at most 254 characters, while the line printed above carries the
      // full text.
      const std::string logged = std::string(msg).substr(0, 254);
      if (DList *log = PLIV_message_log()) (void)PLIV_RegisterMessage(log, logged.c_str(), FuncName, MLK_Error, MLA_Log);
      std::free(msg);
    }
    return nullptr;
  }
  return found;
}

// Stricter than the surface search: name must equal the header name of the volume's first element,
// with no path stripped and no partial match. Volumes without elements are passed over.
PLIV_VolumeObject *PLIV_find_named_VOp_inDOv(const char *name, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = "PLIV_find_named_VOp_inDOv";
  if (name == nullptr || dov == nullptr) return nullptr;
  PLIV_VolumeObject *found = nullptr;
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType != VO_type || dov[i].OP == nullptr) continue;
    auto *VO = static_cast<PLIV_VolumeObject *>(dov[i].OP);
    if (VO->VE == nullptr || VO->VE[0] == nullptr) continue;
    const char *head = PLIV_VE_Headname(VO->VE, 0);
    if (head == nullptr || std::strcmp(head, name) != 0) continue;
    if (found != nullptr) {
      PLR_Err("Volume name %s\nis not a unique identifier.", name);
      return nullptr;
    }
    found = VO;
  }
  return found;
}

bool PLIV_ismappable(const PLIV_SurfaceObject *SO) { return SO != nullptr && SO->LocalDomainParentID != nullptr; }

// True for a surface that is its own domain parent, as with idcode "A" and LocalDomainParentID
// "A". Two missing codes give false.
bool PLIV_isINHmappable(const PLIV_SurfaceObject *SO) {
  return SO != nullptr && same_text(SO->LocalDomainParentID, SO->idcode_str);
}

// Tests run from the closest tie to the loosest and the first hit wins, so their order is part of
// the result. If SO1 has code "A" and parent "A", and SO2 has code "B" and parent "A", the answer
// is PLIV_KIN_SO1_IS_PARENT, although both also share a parent.
int PLIV_WhatAreYouToMe(const PLIV_SurfaceObject *SO1, const PLIV_SurfaceObject *SO2) {
  static const char FuncName[] = "PLIV_WhatAreYouToMe";
  if (SO1 == nullptr && SO2 == nullptr) {
    PLR_Err("Total NULLness");
    return PLIV_KIN_NOT_RELATED;
  }
  // One missing surface is an ordinary "not related"; only two missing ones are reported as an
  // error.
  if (SO1 == nullptr || SO2 == nullptr) return PLIV_KIN_NOT_RELATED;
  if (SO1->idcode_str == nullptr || SO2->idcode_str == nullptr) {
    PLR_Err("NULL SO->idcode_str.");
    return PLIV_KIN_NOT_RELATED;
  }
  if (SO1 == SO2 || same_text(SO1->idcode_str, SO2->idcode_str)) return PLIV_KIN_SAME;
  if (SO1->LocalDomainParentID != nullptr && same_text(SO1->LocalDomainParentID, SO2->idcode_str))
    return PLIV_KIN_SO2_IS_PARENT;
  if (SO2->LocalDomainParentID != nullptr && same_text(SO2->LocalDomainParentID, SO1->idcode_str))
    return PLIV_KIN_SO1_IS_PARENT;
  if (same_text(SO1->LocalDomainParentID, SO2->LocalDomainParentID)) return PLIV_KIN_SAME_PARENT;
  if (SO1->DomainGrandParentID != nullptr && same_text(SO1->DomainGrandParentID, SO2->idcode_str))
    return PLIV_KIN_SO2_IS_GRANDPARENT;
  if (SO2->DomainGrandParentID != nullptr && same_text(SO2->DomainGrandParentID, SO1->idcode_str))
    return PLIV_KIN_SO1_IS_GRANDPARENT;
  if (same_text(SO1->DomainGrandParentID, SO2->DomainGrandParentID)) return PLIV_KIN_SAME_GRANDPARENT;
  // The weakest tie: equal node counts with no code in common. It is enough for levels 2 and 3, so
  // two unrelated surfaces of 1000 nodes each pass there.
  if (SO1->N_Node == SO2->N_Node) return PLIV_KIN_SAME_NODE_COUNT;
  return PLIV_KIN_NOT_RELATED;
}

// A higher level accepts looser kinship: 1 stops at a shared parent, 2 and 3 take any tie. Levels
// 1 and 2 also need equal sides, while 3 ignores them. Two surfaces whose sides are both unset
// compare equal and pass.
bool PLIV_isRelated_SO(const PLIV_SurfaceObject *SO1, const PLIV_SurfaceObject *SO2, int level) {
  static const char FuncName[] = "PLIV_isRelated_SO";
  const int k = PLIV_WhatAreYouToMe(SO1, SO2);
  const auto sides_unclear = [&] { return SO1->Side <= 0 || SO2->Side <= 0; };
  switch (level) {
    case 1:
      // A range test on the kinship values, so the numeric order of those constants must be kept
      // when one is added.
      if (k < PLIV_KIN_SAME || k > PLIV_KIN_SAME_PARENT) return false;
      if (SO1->Side == SO2->Side) return true;
      PLR_Note("Surfaces appear related at level 2 but sides are not the same.\nKinship level is being ignored.\n");
      if (sides_unclear()) PLR_Note("%s", PLIV_SIDES_UNCLEAR_NOTICE);
      return false;
    case 2:
      // A null surface yields PLIV_KIN_NOT_RELATED, so this return also keeps the Side reads below
      // from dereferencing null.
      if (k == PLIV_KIN_NOT_RELATED) return false;
      if (SO1->Side == SO2->Side) return true;
      // The counter is raised after this test, so the note appears at mismatches 1, 26, 51 and so
      // on.
      if (level2_mismatches % 25 == 0)
        PLR_Note(
            "Surfaces appear related at level 2 but sides are not the same.\nKinship level is being ignored.\n"
            "(Message shown intermittenly)\n");
      if (sides_unclear()) PLR_Note("%s", PLIV_SIDES_UNCLEAR_NOTICE);
      ++level2_mismatches;
      return false;
    case 3:
      return k != PLIV_KIN_NOT_RELATED;
    default:
      PLIV_SL_Err("Bad value for level.");
      return false;
  }
}

// The type of ado1 selects the rule, and level matters only between two surfaces. An object is
// related to itself whatever its type, because the pointer test comes before the switch.
bool PLIV_isRelated(const void *ado1, const void *ado2, int level) {
  static const char FuncName[] = "PLIV_isRelated";
  if (ado1 == nullptr || ado2 == nullptr) return false;
  if (ado1 == ado2) return true;
  const int t1 = PLIV_ADO_type(ado1);
  const int t2 = PLIV_ADO_type(ado2);
  switch (t1) {
    case SO_type:
      return t2 == SO_type && PLIV_isRelated_SO(static_cast<const PLIV_SurfaceObject *>(ado1),
                                                static_cast<const PLIV_SurfaceObject *>(ado2), level);
    case VO_type:
    case TRACT_type: {
      // Both must be of the same kind. When ado1 has a parent code, ado2 must have an equal one;
      // only when ado1 has none are the objects' own codes compared.
      if (t2 != t1) return false;
      const char *p1 = relation_parent_code(ado1);
      if (p1 != nullptr) return same_text(p1, relation_parent_code(ado2));
      return same_text(PLIV_ADO_idcode(ado1), PLIV_ADO_idcode(ado2));
    }
    case GDSET_type:
    // Datasets and links may be mixed, since both are tied by parent code; if either code is
    // missing they are unrelated.
    case GRAPH_LINK_type:
      return (t2 == GDSET_type || t2 == GRAPH_LINK_type) &&
             same_text(relation_parent_code(ado1), relation_parent_code(ado2));
    case MASK_type:
      // Only the kinds are compared, no codes. The rule applies with the mask as first object; a
      // tract given first is handled by the tract case and accepts only another tract.
      return t2 == MASK_type || t2 == TRACT_type;
    case CDOM_type:
      PLR_Err(
          "Fill me with love. Some day we might have 'isotopic' CIFTI domains. Let us leave complications alone "
          "for now");
      return false;
    default:
      PLR_Err("Not ready to deal with type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(t1));
      return false;
  }
}

// The kind is checked before the cast. Other kinds and null objects give a silent false, a surface
// without a group an error; names must match exactly, including case.
bool PLIV_isSO_G(PLIV_DO dov, const char *group) {
  static const char FuncName[] = "PLIV_isSO_G";
  if (group == nullptr) {
    PLIV_SL_Err("Null Group");
    return false;
  }
  if (!PLIV_isSO(dov) || dov.OP == nullptr) return false;
  const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov.OP);
  if (SO->Group == nullptr) {
    PLIV_SL_Err("Surface has no group, imbecile");
    return false;
  }
  return std::strcmp(SO->Group, group) == 0;
}

// Looks at the type alone, so OP may still be null and callers must check it before they cast.
bool PLIV_isSO(PLIV_DO dov) { return dov.ObjectType == SO_type; }

bool PLIV_isVO(PLIV_DO dov) { return dov.ObjectType == VO_type; }
