/*
 * Turns a multi-domain dataset file into a registered CIFTI object with one colour plane per
 * sub-domain. Loading reads the dataset, splits it into domains, finds or builds the object, lists
 * the dataset, then creates the planes and refreshes the controllers. Building loads each domain's
 * source and registers surfaces before the CIFTI object itself. The steps share PLIVg_DOv and one
 * dataset list, through which domains, elementary datasets and objects find each other by
 * identifier code. The hooks must be installed before other layers can reach the planes of CIFTI
 * objects.
 */
#include "viewer/objects/cifti_objects.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/parsed_names.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_extra_objects.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/surface_viewer.h"

namespace {

// Without common fields the library's own dataset list is used and, below, replacement is off, so
// loading also works with no viewer.
DList *common_list() { return PLIVg_CF != nullptr ? PLIVg_CF->DsetList : PLIV_CommonDsetList(); }
int common_replace() { return PLIVg_CF != nullptr ? PLIVg_CF->AllowDsetReplacement : 0; }

// The old text is freed before the new one is copied, so text must not point into *field.
void replace_text(char **field, const char *text) {
  std::free(*field);
  *field = PLIV_copy_string(text);
}

// Names that come from a data file are opened only as existing local
// regular files: no URL, calculator or other special forms.
bool local_file(const char *name) {
  // stat follows symbolic links, so a link to a regular file passes, while a directory, a pipe or
  // a name that does not exist is refused.
  struct stat st {};
  return name != nullptr && *name != '\0' && ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// The controller of a sub-domain object, or null.
PLIV_X_SurfCont *controller_of(void *ado) { return PLIV_ADO_Cont(ado); }

// Remixes and redisplays a sub-domain and refreshes its controller's
// dataset list, column lists and plane panel (where those widgets exist).
// Without a viewer there is nothing to remix, which fails no load.
bool remix_subdomain(void *ado, PLIV_OVERLAYS *plane) { return PLIV_colour_upcalls().dset_load.redisplay(ado, plane); }

// True when this very record is an entry of PLIVg_DOv (another surface
// of the same identifier code may be).
bool in_vector(const void *op) {
  for (int k = 0; PLIVg_DOv != nullptr && k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].OP == op) return true;
  return false;
}

// Gives the auxiliary record only when it has a domain array and a positive count, so callers that
// get non-null may index doms from 0 to domain_count - 1. Single entries can still be null and are
// tested where they are used.
PLIV_DSET_AUX *domains_of(PLIV_DSET *dset) {
  PLIV_DSET_AUX *aux = dset ? dset->Aux : nullptr;
  return aux != nullptr && aux->doms != nullptr && aux->domain_count > 0 ? aux : nullptr;
}

// ---- hooks ----
void *find_registered(const char *idcode) { return PLIV_whichADOg(idcode, PLIVg_DOv, PLIVg_N_DOv); }

// The handlers found at installation; the functions below pass on to them whatever does not
// concern CIFTI objects.
PLIV_OVERLAYS **(*g_prev_overlays)(void *, int *) = nullptr;
bool (*g_prev_append)(void *, PLIV_OVERLAYS *) = nullptr;
void (*g_prev_extra)(int, const char *, PLIV_DO *, int *) = nullptr;

PLIV_OVERLAYS **cifti_overlays(void *ado, int *N) {
  if (PLIV_ADO_type(ado) == CDOM_type) {
    // A CIFTI object without an auxiliary record reports zero planes, so a caller's loop over *N
    // never touches the null array.
    auto *S = static_cast<PLIV_CIFTI_SAUX *>(static_cast<PLIV_CIFTI_DO *>(ado)->Saux);
    *N = S ? S->N_Overlays : 0;
    return S ? S->Overlays : nullptr;
  }
  return g_prev_overlays(ado, N);
}

bool cifti_append(void *ado, PLIV_OVERLAYS *Sover) {
  if (PLIV_ADO_type(ado) != CDOM_type) return g_prev_append(ado, Sover);
  auto *S = static_cast<PLIV_CIFTI_SAUX *>(static_cast<PLIV_CIFTI_DO *>(ado)->Saux);
  // The slot array has a fixed size: with 50 planes held, a further one is refused and the plane
  // stays with the caller.
  if (S == nullptr || S->N_Overlays >= PLIV_CIFTI_MAX_OVERLAYS) return false;
  S->Overlays[S->N_Overlays++] = Sover;
  return true;
}

bool release_cifti(void *op) {
  PLIV_FreeCIFTIObject(static_cast<PLIV_CIFTI_DO *>(op));
  return true;
}

void load_extra(int kind, const char *file, PLIV_DO *dov, int *N_dov) {
  // A CDOM entry is loaded with matching, foreground planes, remixing and current-plane selection
  // all on. The result is dropped, so a failed file does not stop the surface list, and dov and
  // N_dov serve just the other kinds.
  if (kind == CDOM_type)
    (void)PLIV_LoadCIFTIDO(file, nullptr, nullptr, 1, 1, 1, 1, nullptr);
  else
    g_prev_extra(kind, file, dov, N_dov);
}

}  // namespace

bool PLIV_AddCIFTISaux(PLIV_CIFTI_DO *CO) { return PLIV_AddCIFTIAuxRecord(CO); }

// Walks the sub-domains in order and returns the first whose kind, side and data count all agree.
// The side is compared for surfaces alone, so for a volume any side value will do. The returned
// text is the container's code, which PLIV_CIFTI_find_matching_domain uses as a plain yes or no.
const char *PLIV_CIFTI_find_sub_domain(PLIV_CIFTI_DO *CO, int tp, int side, int N_Data, int *ind) {
  if (ind) *ind = -1;
  if (CO == nullptr) return nullptr;
  for (int i = 0; i < CO->N_subdoms; ++i) {
    void *ado = PLIV_CIFTI_subdom_ado(CO, i);
    if (ado == nullptr || PLIV_ADO_type(ado) != tp) continue;
    if (tp == SO_type && static_cast<PLIV_SurfaceObject *>(ado)->Side != side) continue;
    if (PLIV_ADO_N_Datum(ado) != N_Data) continue;
    if (ind) *ind = i;
    return CO->idcode_str;
  }
  return nullptr;
}

PLIV_CIFTI_DO *PLIV_CIFTI_find_matching_domain(PLIV_DSET *dset, PLIV_DO *dov, int N_dov) {
  // A null vector selects the registered objects and overrides the caller's N_dov.
  if (dov == nullptr) {
    dov = PLIVg_DOv;
    N_dov = PLIVg_N_DOv;
  }
  if (dset == nullptr || dov == nullptr) return nullptr;
  const PLIV_DSET_AUX *aux = domains_of(dset);
  for (int k = 0; k < N_dov; ++k) {
    if (dov[k].ObjectType != CDOM_type) continue;
    auto *CO = static_cast<PLIV_CIFTI_DO *>(dov[k].OP);
    // Starts true, and the first domain without a counterpart ends the inner loop. For example, a
    // dataset with a left and a right surface domain rejects an object holding just a left
    // surface, on its second domain. A null domain entry also rejects the object.
    bool all = true;
    for (int i = 0; aux != nullptr && all && i < aux->domain_count; ++i) {
      const PLIV_DSET_DOMAIN *d = aux->doms[i];
      all = d != nullptr && PLIV_CIFTI_find_sub_domain(CO, d->ModelType, d->ModelSide, d->Max_N_Data, nullptr);
    }
    if (all) return CO;
  }
  return nullptr;
}

PLIV_CIFTI_DO *PLIV_find_CIFTI_subdom_container(const char *idcode, int *ind, PLIV_DO *dov, int N_dov) {
  if (ind) *ind = -1;
  if (dov == nullptr) {
    dov = PLIVg_DOv;
    N_dov = PLIVg_N_DOv;
  }
  if (idcode == nullptr || dov == nullptr) return nullptr;
  for (int k = 0; k < N_dov; ++k) {
    // Objects of other kinds are passed over instead of ending the search
    // as invalid: the common vector holds the sub-domains themselves.
    if (dov[k].ObjectType != CDOM_type) continue;
    auto *CO = static_cast<PLIV_CIFTI_DO *>(dov[k].OP);
    for (int i = 0; i < CO->N_subdoms; ++i) {
      // Compares the stored codes and not the objects, so a sub-domain is found even when its
      // object can no longer be looked up.
      if (CO->subdoms_id[i] != nullptr && std::strcmp(CO->subdoms_id[i], idcode) == 0) {
        if (ind) *ind = i;
        return CO;
      }
    }
  }
  return nullptr;
}

// Looks the objects up at each call instead of using stored counts. With n = 0 the sum is 0,
// whereas a null CO gives -1.
int PLIV_CIFTI_N_Datum(PLIV_CIFTI_DO *CO, int n) {
  if (CO == nullptr) return -1;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    void *ado = PLIV_CIFTI_subdom_ado(CO, i);
    sum += ado ? PLIV_ADO_N_Datum(ado) : -1;
  }
  return sum;
}

PLIV_CIFTI_DO *PLIV_CIFTI_DO_from_dset(PLIV_DSET *dset) {
  static const char FuncName[] = {"PLIV_CIFTI_DO_from_dset"};
  ENTRY(FuncName);
  if (dset == nullptr || !PLIV_isCIFTIDset(dset)) {
    PLR_Err("Not for this you don't");
    RETURN(nullptr);
  }
  const PLIV_DSET_AUX *aux = domains_of(dset);
  if (aux == nullptr) {
    PLR_Err("Junk in the house");
    RETURN(nullptr);
  }
  // Tested before anything is created, since both the surfaces and the finished object go into
  // this vector; at this point there is nothing to release.
  if (PLIVg_DOv == nullptr) {
    PLR_Err("No displayable-object vector to register the CIFTI object in");
    RETURN(nullptr);
  }
  const std::string label = std::string("DO_") + PLIV_ADO_sLabel(dset);
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject(label.c_str());
  if (CO == nullptr) RETURN(nullptr);
  if (CO->N_subdoms < 0) CO->N_subdoms = 0;
  DList *list = common_list();
  // Releases the CIFTI object alone. Surfaces registered by earlier rounds of the loop belong to
  // PLIVg_DOv and stay there.
  auto fail = [&]() -> PLIV_CIFTI_DO * { return PLIV_FreeCIFTIObject(CO); };
  for (int i = 0; i < aux->domain_count; ++i) {
    const PLIV_DSET_DOMAIN *d = aux->doms[i];
    const char *src = d ? d->Source : nullptr;
    if (src == nullptr || *src == '\0') {
      PLR_Err("Null source");
      RETURN(fail());
    }
    // Borrowed from the loaded object's identifier text, so that object has to stay alive until
    // PLIV_CIFTI_DO_AddSubdom has been called.
    const char *subdom = nullptr;  // identity of the domain's object
    if (d->ModelType == VO_type) {
      PLIV_VolumeObject *VO = nullptr;
      // The file test comes first and short-circuits, so the loader never sees a name that is not
      // a regular local file.
      if (!local_file(src) || !PLIV_LoadVolDO(src, 2, &VO, 1) || VO == nullptr) {
        PLR_Err("Failed to load %s\n", src);
        RETURN(fail());
      }
      PLIV_VOL_AUX *VSaux = PLIV_ADO_VSaux(VO);
      if (VSaux == nullptr) {
        PLR_Err("No VSaux?");
        RETURN(fail());
      }
      replace_text(&VSaux->State, "ANY_ANATOMICAL");
      VSaux->ShowAxSlc = 1;  // a volume domain shows its axial slices
      subdom = VO->idcode_str;
    } else if (d->ModelType == SO_type) {
      PLIV_SurfaceObject *SO = local_file(src)
                                   ? PLIV_Load_Surface_Object_eng(src, PLIV_TYPE_NOT_SPECIFIED,
                                                                  PLIV_FORMAT_NOT_SPECIFIED, nullptr, 2)
                                   : nullptr;
      if (SO == nullptr) {
        PLR_Err("Failed to load %s\n", src);
        RETURN(fail());
      }
      // A surface without a label takes its source name.
      if (SO->Label == nullptr) SO->Label = PLIV_copy_string(src);
      replace_text(&SO->State, "ANY_ANATOMICAL");
      replace_text(&SO->Group, "ANY");
      if (!PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 1, list)) {
        PLIV_SL_Err("Failed in PLIV_PrepAddmappableSO.");
        if (!in_vector(SO)) PLIV_Free_Surface_Object(SO);  // the vector owns it once registered
        RETURN(fail());
      }
      // Success of the preparation does not prove that this record was added, so the vector is
      // searched for the pointer itself. If it is absent, the copy just loaded is still ours: its
      // code is used to find the registered surface, then the copy is freed and replaced by that
      // one. The lookup has to come before the free because it reads SO->idcode_str.
      if (!in_vector(SO)) {
        // A surface of this identity (the same file) was registered before:
        // the domain is that surface.
        auto *known = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv));
        PLIV_Free_Surface_Object(SO);
        SO = known;
        if (SO == nullptr) {
          PLR_Err("Failed to load %s\n", src);
          RETURN(fail());
        }
      }
      // Ties the domain's elementary dataset to the surface that is really registered, which is
      // why it follows the exchange above. A dataset that is not in the list is reported but does
      // not stop the build.
      PLIV_DSET *ed = d->edset_id ? PLIV_FindDset_s(d->edset_id, list) : nullptr;
      if (ed != nullptr)
        NI_set_attribute(ed->ngr, "domain_parent_idcode", SO->idcode_str);
      else
        PLR_Err("Should have found that dset (id %s)!", d->edset_id ? d->edset_id : "(null)");
      subdom = SO->idcode_str;
    } else {
      PLR_Err("Not ready for domain %d (%s) with CIFTI", d->ModelType, PLIV_ObjectTypeCode2ObjectTypeName(d->ModelType));
      RETURN(fail());
    }
    if (!PLIV_CIFTI_DO_AddSubdom(CO, subdom)) {
      PLR_Crit("Failed to allocate");
      RETURN(fail());
    }
  }
  // The object is registered last, so a failure in one of its domains never leaves a partly filled
  // CIFTI object in the vector.
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, CO, CDOM_type, PLIV_LOCAL)) {
    std::fprintf(stderr, "Error %s: Error Adding DO\n", FuncName);
    RETURN(fail());
  }
  RETURN(CO);
}

bool PLIV_LoadCIFTIDO(const char *fname, void * /*unused*/, PLIV_DSET **dsetp, int match, int SetupOverlay,
                      int remix, int MakeCurrent, PLIV_OVERLAYS **OverlayOut) {
  static const char FuncName[] = {"PLIV_LoadCIFTIDO"};
  ENTRY(FuncName);
  if (fname == nullptr) RETURN(false);
  PLIV_DSET_FORMAT form = PLIV_ZARL;
  PLIV_DSET *dset = local_file(fname) ? PLIV_LoadDset_eng(fname, &form, 0) : nullptr;
  if (dset == nullptr) {
    PLR_Err("Failed to open %s\n", fname);
    RETURN(false);
  }
  // Up to here the caller's handle has not been touched: an unreadable file or one of the wrong
  // kind leaves the dataset it holds as it was.
  if (!PLIV_isCIFTIBucketDset(dset->ngr)) {
    PLR_Err("All is bad that starts bad, or is it?\nNot a CIFTIcle.");
    PLIV_FreeDset(dset);
    RETURN(false);
  }
  bool callers = false;  // the record is the caller's handle
  if (dsetp != nullptr && *dsetp != nullptr) {
    if (!PLIV_FreeDsetContent(*dsetp)) {
      PLR_Err("Failed to free dset content");
      PLIV_FreeDset(dset);
      RETURN(false);
    }
    // The new content moves into the caller's record, so the address the caller holds stays valid.
    // The moved fields are nulled in the temporary record first, otherwise freeing it would
    // release content the old record now uses.
    PLIV_DSET *old = *dsetp;
    old->ngr = dset->ngr;
    old->dnel = dset->dnel;
    old->inel = dset->inel;
    old->Aux = dset->Aux;
    dset->ngr = nullptr;
    dset->dnel = dset->inel = nullptr;
    dset->Aux = nullptr;
    PLIV_FreeDset(dset);
    dset = old;
    callers = true;
  } else if (dsetp != nullptr) {
    *dsetp = dset;
  }
  DList *list = common_list();
  // Releases what this call made; the caller's own record keeps its shell.
  auto drop = [&]() {
    if (callers) {
      PLIV_FreeDsetContent(dset);
    } else {
      PLIV_FreeDset(dset);
      if (dsetp) *dsetp = nullptr;
    }
  };
  if (!PLIV_Insert_Cmap_of_Dset(dset)) {
    PLR_Err("Failed to insert Cmap");
    drop();
    RETURN(false);
  }
  // Needed before the object is sought or built, as both go by the domains, and the later edset_id
  // lookups search this same list.
  if (!PLIV_CIFTI_DomainsFromNgr(dset, list, common_replace(), nullptr)) {
    PLR_Err("Failed to get domains from Ngr");
    drop();
    RETURN(false);
  }
  // A matching registered object is reused; otherwise, or when match is 0, a new one is built and
  // registered.
  PLIV_CIFTI_DO *CO = match ? PLIV_CIFTI_find_matching_domain(dset, nullptr, 0) : nullptr;
  if (CO == nullptr) CO = PLIV_CIFTI_DO_from_dset(dset);
  if (CO == nullptr) {
    PLR_Err("Failed to create DO from dset");
    drop();
    RETURN(false);
  }
  if (CO->Saux == nullptr) {
    PLR_Warn("That is weird, should this happen?");
    if (!PLIV_AddCIFTISaux(CO)) {
      PLR_Err("Failed to create Saux struct");
      RETURN(false);
    }
  }
  // Kept because the insertion takes the address of dset and may leave it pointing at another
  // record, the one already listed. Comparing the two afterwards tells a new dataset from a
  // replaced one.
  PLIV_DSET *loaded = dset;
  if (!PLIV_InsertDsetPointer(&dset, list, common_replace())) {
    PLIV_SLP_Err("Failed to add new dset to list");
    if (dset != nullptr) drop();
    RETURN(false);
  }
  if (dsetp != nullptr) *dsetp = dset;
  const bool fresh = dset == loaded;
  // Read again from the listed record, which need not be the one loaded above.
  const PLIV_DSET_AUX *aux = domains_of(dset);
  const int N_doms = aux ? aux->domain_count : 0;
  if (SetupOverlay != 0) {
    for (int i = 0; i < N_doms; ++i) {
      void *ado = PLIV_CIFTI_subdom_ado(CO, i);
      const PLIV_DSET_DOMAIN *d = aux->doms[i];
      PLIV_DSET *dd = d && d->edset_id ? PLIV_FindDset_s(d->edset_id, list) : nullptr;
      if (dd == nullptr || ado == nullptr) {
        PLR_Err("Should have found that dset (id %s), returning with potential leaks!",
                d && d->edset_id ? d->edset_id : "(null)");
        RETURN(false);
      }
      // A replaced dataset should already have a plane on each sub-domain. That plane is fetched
      // and handed on for refilling, and its absence ends the load. A fresh dataset skips the
      // search, even on a reused CIFTI object.
      PLIV_OVERLAYS *existing = nullptr;
      if (!fresh) {
        existing = PLIV_Fetch_OverlayPointerByDset(ado, dd, nullptr);
        if (existing == nullptr) {
          PLIV_SLP_Err("Failed to fetch existing dset's overlay pointer");
          RETURN(false);
        }
      }
      // The plane is named after the elementary dataset's file, or after its identifier when it
      // has no "filename" attribute.
      const char *name = NI_get_attribute(dd->ngr, "filename");
      PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer(name ? name : PLIV_sdset_id(dd), dd, PLIV_ADO_idcode(ado),
                                                       existing);
      if (plane == nullptr) {
        const char *lb = NI_get_attribute(dset->ngr, "label");
        PLR_Err("Failed in PLIV_CreateOverlayPointer for %s\n", lb ? lb : "(no label)");
        RETURN(false);
      }
      // A negative SetupOverlay sets the background mark; a positive one leaves the mark as it is,
      // including on a reused plane.
      if (SetupOverlay < 0) plane->isBackGrnd = 1;
      if (!PLIV_AddNewPlane(ado, plane, PLIVg_DOv, PLIVg_N_DOv, existing ? 1 : 0)) {
        PLIV_SL_Err("Failed in PLIV_AddNewPlane");
        // A reused plane is still held by its object, so just a plane made in this round is freed.
        if (plane != existing) PLIV_FreeOverlayPointer(plane);
        PLR_Warn("Usually I would delete loaded dset, but here I would have to delete elementary beasts also. "
                 "Leaving it out for now");
        RETURN(false);
      }
      PLIV_X_SurfCont *cont = controller_of(ado);
      // The display of a new plane is settled against the controller's current plane, so this must
      // run before MakeCurrent puts the new plane in that place. A reused plane keeps its display
      // settings.
      if (existing == nullptr)
        PLIV_SettleNewPlaneDisplay(plane, cont ? static_cast<PLIV_OVERLAYS *>(cont->curColPlane) : nullptr, dd);
      (void)PLIV_ColorizePlane(plane);
      if (MakeCurrent && cont != nullptr) cont->curColPlane = plane;
    }
  }
  // A second pass, so that every plane exists before the first controller is refreshed. It also
  // runs when no planes were asked for, since planes from earlier loads may be found.
  PLIV_OVERLAYS *last = nullptr;
  for (int i = 0; i < N_doms; ++i) {
    void *ado = PLIV_CIFTI_subdom_ado(CO, i);
    const PLIV_DSET_DOMAIN *d = aux->doms[i];
    PLIV_DSET *dd = d && d->edset_id ? PLIV_FindDset_s(d->edset_id, list) : nullptr;
    if (dd == nullptr || ado == nullptr) {
      PLR_Err("Should had found that dset, returning with potential  leaks!");
      RETURN(false);
    }
    PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointerByDset(ado, dd, nullptr);
    // A load without planes finds none, which is no failure.
    if (plane == nullptr && SetupOverlay != 0) {
      PLIV_SLP_Err("How can this possibly happen?");
      RETURN(false);
    }
    if (plane != nullptr) last = plane;
    // Sub-domains without a controller are skipped; for the others a failed refresh fails the
    // load, although the dataset and planes stay in place.
    if (remix && controller_of(ado) != nullptr && !remix_subdomain(ado, plane)) RETURN(false);
  }
  if (OverlayOut != nullptr) {
    PLR_Warn("Not sure how to use this for CIFTI, at the moment havemultiple overlays per CO, returning last thing "
             "in hand.");
    *OverlayOut = last;
  }
  RETURN(true);
}

// Each set of hooks is copied, changed in a few entries and installed again, so entries set by
// others survive.
void PLIV_install_cifti_object_hooks(void) {
  PLIV_ObjectUpcalls o = PLIV_object_upcalls();
  o.cifti.find_object = find_registered;
  o.cifti.add_saux = PLIV_AddCIFTISaux;
  PLIV_install_object_upcalls(o);
  PLIV_DO_Releasers r = PLIV_DO_releasers();
  r.by_kind[CDOM_type] = release_cifti;
  PLIV_install_DO_releasers(r);
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  // The previous handler is saved only if ours is not yet in place. Saving on a second call would
  // make g_prev_overlays point to cifti_overlays itself, and an object of another kind would then
  // recurse without end. The two tests below guard their handlers in the same way.
  if (u.object_overlays != cifti_overlays) {
    g_prev_overlays = u.object_overlays;
    u.object_overlays = cifti_overlays;
  }
  if (u.append_object_overlay != cifti_append) {
    g_prev_append = u.append_object_overlay;
    u.append_object_overlay = cifti_append;
  }
  PLIV_install_colour_upcalls(u);
  PLIV_LoadingUpcalls l = PLIV_loading_upcalls();
  if (l.load_extra_do != load_extra) {
    g_prev_extra = l.load_extra_do;
    l.load_extra_do = load_extra;
  }
  PLIV_install_loading_upcalls(l);
}
