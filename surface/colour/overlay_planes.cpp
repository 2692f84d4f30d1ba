/*
 * Creates, recycles, frees, finds and describes the colour planes laid over displayable objects. A
 * new plane first gets its identity and a link to its dataset, then node arrays sized to that
 * dataset, display defaults, and a colour map and scaling options chosen by the kind of dataset.
 * Recycling replaces only the node arrays and leaves the user's settings alone. Freeing respects
 * the plane's link count and must empty the cached columns before the dataset link is dropped.
 * Look-ups fetch an object's plane array by its type code, then search it by name or by dataset
 * pointer.
 */
#include "surface/colour/overlay_planes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "surface/colour/cluster_reports.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"
#include "surface/colour/cluster_reports.h"

namespace {

// Fits PLIV_FreeOverlayPointer to the release hook, which returns nothing.
void release_for_surface(PLIV_OVERLAYS *Sover) { (void)PLIV_FreeOverlayPointer(Sover); }

// The map named by env when the database knows it, else the default.
char *map_from_env(const char *FuncName, const char *env, const char *dflt) {
  // Each path returns a fresh copy, since the plane owns its cmapname and frees it. Only the name
  // from the environment is looked up in the database; the default is taken as it is.
  const char *v = std::getenv(env);
  if (v == nullptr) return PLIV_copy_string(dflt);
  if (PLIV_FindNamedColMap(v) != nullptr) return PLIV_copy_string(v);
  PLIV_S_Err("Colormap %s not found.\nUsing %s instead.\n", v, dflt);
  return PLIV_copy_string(dflt);
}

// Colour map of a label dataset: the map it carries, made and entered into
// the colour database when it carries none yet.  False when the map cannot
// be entered into the database.
bool label_map(const char *FuncName, PLIV_OVERLAYS *Sover, PLIV_DSET *dset, NI_group *cmap) {
  // A map the dataset already carries is not entered again here. When making one fails, the
  // message is printed and insertion is still attempted, so it is the insertion that decides
  // whether the caller gives up the plane.
  if (cmap == nullptr) {
    cmap = PLIV_CreateCmapForLabelDset(dset, nullptr, -1);
    if (cmap == nullptr) PLIV_S_Err("Failed to create new label dset cmap");
    if (!PLIV_Insert_Cmap_of_Dset(dset)) {
      PLIV_S_Err("Failed to insert Cmap");
      return false;
    }
  }
  // The plane names the map as the database holds it (the name the dataset
  // records on insertion, its map's "Name" less the extension), so its
  // colouring finds it; a dataset that already carries its map is named so too.
  const char *name = dset->ngr ? NI_get_attribute(dset->ngr, "SRT_use_this_cmap") : nullptr;
  // The element's own "Name" is used only when the dataset records no map name. With neither,
  // cmapname keeps the null it was created with.
  if (name == nullptr && cmap != nullptr) name = NI_get_attribute(cmap, "Name");
  if (name != nullptr) Sover->cmapname = PLIV_copy_string(name);
  return true;
}

// ClustList and ClustOfNode go together. dlist_destroy empties the list, but the list record is a
// separate allocation and needs its own free. Nulling both pointers lets the emptying and the
// freeing of a plane each call this without a double free.
void destroy_clusters(PLIV_OVERLAYS *Sover) {
  if (Sover->ClustList != nullptr) {
    dlist_destroy(Sover->ClustList);
    std::free(Sover->ClustList);
    Sover->ClustList = nullptr;
    std::free(Sover->ClustOfNode);
    Sover->ClustOfNode = nullptr;
  }
}

// The planes of a displayable object, or false for kinds without planes.
bool object_planes(void *ado, PLIV_OVERLAYS ***planes, int *N) {
  *planes = nullptr;
  *N = 0;
  // Every object passed in must begin with its integer type code, as that is all that is read
  // before its real type is known.
  const int kind = *static_cast<int *>(ado);
  if (kind == SO_type) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    *planes = SO->Overlays;
    *N = SO->N_Overlays;
    // A surface answers true even when it has no planes yet, leaving the search routines to cope
    // with a null array. Other kinds answer true only when the hook returns an array.
    return true;
  }
  *planes = PLIV_colour_upcalls().object_overlays(ado, N);
  return *planes != nullptr;
}

}  // namespace

// The whole hook table is read, one entry changed and the table put back, so hooks installed
// earlier by others are kept.
void PLIV_install_overlay_releaser(void) {
  PLIV_ObjectUpcalls u = PLIV_object_upcalls();
  u.release.overlay = release_for_surface;
  PLIV_install_object_upcalls(u);
}

// Makes the part of a plane that outlives recycling: name, label, owner, dataset link and link
// mode. N_Nodes must equal the dataset's row count, otherwise the result is null and nothing stays
// linked. The node arrays are left null for PLIV_CreateOverlayPointer to fill.
PLIV_OVERLAYS *PLIV_CreateOverlayPointerIdentifiers(int N_Nodes, const char *Name, PLIV_DSET *dset,
                                                    const char *ownerid) {
  static const char FuncName[] = {"PLIV_CreateOverlayPointerIdentifiers"};
  ENTRY("PLIV_CreateOverlayPointerIdentifiers");
  if (Name == nullptr) {
    PLIV_S_Err("Bad boy! Name should never be NULL here.");
    RETURN(nullptr);
  }
  // Zeroed memory matters here: the pointers not set below start as null, so a half-built plane
  // can be passed to PLIV_FreeOverlayPointer.
  auto *Sover = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
  if (Sover == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for Sover.\n", FuncName);
    RETURN(nullptr);
  }
  Sover->N_links = 0;
  if (ownerid) std::snprintf(Sover->owner_id, sizeof(Sover->owner_id), "%s", ownerid);
  Sover->do_type = not_DO;
  Sover->LinkedPtrType = PLIV_LINKED_OVERLAY;
  // The link is taken before the dataset is checked, which is why the failure branch below has to
  // give it back before freeing the plane.
  Sover->dset_link = static_cast<PLIV_DSET *>(PLIV_LinkToPointer(dset));
  if (dset == nullptr || dset->dnel == nullptr || dset->dnel->vec_len != N_Nodes) {
    if (dset == nullptr || dset->dnel == nullptr)
      PLIV_SL_Err("No nel yet !");
    else
      PLIV_S_Err("N_Nodes (%d) not equal to vec_len (%d)", N_Nodes, dset->dnel->vec_len);
    if (Sover->dset_link) Sover->dset_link = static_cast<PLIV_DSET *>(PLIV_UnlinkFromPointer(Sover->dset_link));
    std::free(Sover);
    RETURN(nullptr);
  }
  Sover->dtlvl = PLIV_Datum_Level_attr(dset);
  Sover->Name = PLIV_copy_string(Name);
  PLIV_PATH_FILE pf = PLIV_StripPath(Name);
  // The FileName string passes to the plane, which frees it as its Label; only the Path part is
  // released here. Without a FileName the label is a second copy of Name, never the same pointer,
  // because both are freed.
  Sover->Label = pf.FileName ? pf.FileName : PLIV_copy_string(Name);
  std::free(pf.Path);
  // Mode 4 stands unless PLIV_IxT_LinkMode is one of the three words tested below; an unset or
  // unknown word therefore leaves 4.
  Sover->LinkMode = 4;
  if (PLIV_EnvEquals("PLIV_IxT_LinkMode", "None", 1, nullptr))
    Sover->LinkMode = 1;
  else if (PLIV_EnvEquals("PLIV_IxT_LinkMode", "Pls1", 1, nullptr))
    Sover->LinkMode = 2;
  else if (PLIV_EnvEquals("PLIV_IxT_LinkMode", "Same", 1, nullptr))
    Sover->LinkMode = 3;
  // This has to follow the setting of dset_link, because the cache routine does nothing for a
  // plane without a dataset.
  if (!PLIV_SetOverlay_Vecs(Sover, 'A', -1, "clear", 0)) PLIV_S_Err("Failed to clear T/V");
  Sover->AlphaThresh = 0.1f;
  Sover->AlphaVal = 1;
  RETURN(Sover);
}

// Applied to newly made planes only; a recycled plane returns before this call, so opacity, order,
// font and the rest survive a reload. It overwrites whatever is in these fields, so choices
// specific to a dataset must be made after it.
void PLIV_OverlayDisplayDefaults(PLIV_OVERLAYS *Sover) {
  if (Sover == nullptr) return;
  Sover->GlobalOpacity = -1.0f;
  Sover->ShowMode = -1;
  Sover->Font = PLIV_colour_upcalls().font_menu_item(PLIV_EnvVal("PLIV_Dset_Font"));
  Sover->NodeRad = 1;
  Sover->Through = PLIV_colour_upcalls().through_menu_item(PLIV_EnvVal("PLIV_Dset_NodeConnections"));
  Sover->NodeRadGain = 1.0f;
  Sover->NodeCol = 6;
  Sover->GmatBord = 1;
  Sover->TxtShad = 1;
  Sover->EdgeThick = 1;
  Sover->EdgeThickGain = 1.0f;
  Sover->EdgeStip = 1;
  Sover->AlphaVal = 1;
  Sover->PlaneOrder = -1;
  Sover->isBackGrnd = 0;
  Sover->DimFact = 0.3f;
  Sover->ForceIntRange[0] = Sover->ForceIntRange[1] = 0.0;
  Sover->AlphaThresh = 0.1f;
}

// Returns a plane ready for colouring, or null after a message. With Recycle the same pointer
// comes back with new node arrays, while its name, map, options and display settings stay. The
// Name and ownerid arguments are then not used, and the plane keeps the dataset it was already
// linked to.
PLIV_OVERLAYS *PLIV_CreateOverlayPointer(const char *Name, PLIV_DSET *dset, const char *ownerid,
                                         PLIV_OVERLAYS *Recycle) {
  static const char FuncName[] = {"PLIV_CreateOverlayPointer"};
  ENTRY("PLIV_CreateOverlayPointer");
  if (Name == nullptr || dset == nullptr) {
    PLIV_SL_Err("Need dset, need name.");
    RETURN(nullptr);
  }
  // A dataset without a node element gives -1, which is turned down either by the identifier
  // routine or, for a recycled plane, by the test on N below.
  const int N = dset->dnel ? dset->dnel->vec_len : -1;
  PLIV_OVERLAYS *Sover = Recycle;
  if (Sover != nullptr) {
    (void)PLIV_FreeOverlayPointerRecyclables(Sover);
    Sover->dtlvl = PLIV_Datum_Level_attr(dset);
  } else {
    Sover = PLIV_CreateOverlayPointerIdentifiers(N, Name, dset, ownerid);
    if (Sover == nullptr) {
      PLIV_S_Err("Failed to create overlay pointer identifiers.");
      RETURN(nullptr);
    }
  }
  // For a recycled plane this checks that the dataset it is linked to has as many rows as dset. On
  // refusal its old arrays are already gone, but their pointers are null and the caller still owns
  // the plane.
  if (Sover->dset_link == nullptr || Sover->dset_link->dnel == nullptr || Sover->dset_link->dnel->vec_len != N ||
      N < 0) {
    PLIV_SL_Err("This is not supposed to be.");
    RETURN(nullptr);
  }
  // At least one element is allocated even for an empty dataset. That way a null pointer really
  // means failure, and the write to LocalOpacity[0] below stays in bounds.
  const size_t n = N > 0 ? static_cast<size_t>(N) : 1;
  Sover->N_NodeDef = N;
  Sover->NodeDef = static_cast<int *>(std::malloc(n * sizeof(int)));
  Sover->FullList = 1;
  // Three floats per row, red, green and blue, so the colour of row j starts at 3 * j.
  Sover->ColVec = static_cast<float *>(std::calloc(3 * n, sizeof(float)));
  Sover->ColAlpha = nullptr;
  Sover->RemixID = 0;
  if (!PLIV_SetOverlay_Vecs(Sover, 'A', -1, "clear", 0)) PLIV_S_Err("Failed to clear T/V");
  Sover->LocalOpacity = static_cast<float *>(std::calloc(n, sizeof(float)));
  if (Sover->NodeDef == nullptr || Sover->ColVec == nullptr || Sover->LocalOpacity == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for Sover fields.\n", FuncName);
    // A plane given for recycling stays with its caller, who still holds it.
    if (Recycle == nullptr) (void)PLIV_FreeOverlayPointer(Sover);
    RETURN(nullptr);
  }
  // The starting node list is the identity: row i colours datum i, which goes with FullList being
  // 1.
  for (int i = 0; i < N; ++i) Sover->NodeDef[i] = i;
  Sover->LocalOpacity[0] = -1.0f;
  if (Recycle != nullptr) RETURN(Sover);

  PLIV_OverlayDisplayDefaults(Sover);

  // Colour map, options and symmetric range by dataset kind.
  bool decided = false;
  NI_group *cmap = nullptr;
  // The test also hands back, through cmap, the label table the dataset carries; it stays null
  // when there is none, and label_map then makes one.
  const bool is_label = PLIV_is_Label_dset(dset, &cmap) != 0;
  const bool is_vfr = !PLIV_Dset_Has_2nd_Dim(dset) && PLIV_is_VFR_dset(dset);
  (void)PLIV_FindNamedColMap("");  // builds the colour database on first need
  const bool have_db = PLIV_ColorDb_Get() != nullptr;
  bool map_ok = true;
  // The order of the tests matters, as a dataset can pass several. A second dimension is looked at
  // first, so a label dataset with one still gets its label map. Branches that set decided fix the
  // symmetric range themselves; the retinotopic angle and general branches leave it to the
  // environment further down.
  if (!have_db) {
    // No colour database: the plane gets no map and no options.
  } else if (PLIV_Dset_Has_2nd_Dim(dset)) {
    if (is_label)
      map_ok = label_map(FuncName, Sover, dset, cmap);
    else
      Sover->cmapname = map_from_env(FuncName, "PLIV_VO_ColorMap", "bw20");
    Sover->SymIrange = 0;
    decided = true;
  } else if (is_vfr) {
    Sover->cmapname = map_from_env(FuncName, "PLIV_VFR_DsetColorMap", "ornu_n2");
    Sover->SymIrange = 1;
    decided = true;
  } else if (PLIV_is_RetinoAngle_dset(dset)) {
    Sover->cmapname = map_from_env(FuncName, "PLIV_RetinoAngle_DsetColorMap", "rgybr20");
  } else if (is_label) {
    map_ok = label_map(FuncName, Sover, dset, cmap);
    Sover->SymIrange = 0;
    decided = true;
  } else {
    Sover->cmapname = map_from_env(FuncName, "PLIV_DsetColorMap", "Spectrum:red_to_blue");
  }
  // Only label_map can clear map_ok. The plane has no links yet, so this call really frees it and
  // releases its hold on the dataset.
  if (!map_ok) {
    (void)PLIV_FreeOverlayPointer(Sover);
    RETURN(nullptr);
  }
  if (have_db) {
    Sover->OptScl = PLIV_HuemarkOptInit();
    if (Sover->OptScl == nullptr) {
      std::fprintf(stderr, "Error %s: Could not get scaling option structure.\n", FuncName);
      (void)PLIV_FreeOverlayPointer(Sover);
      RETURN(nullptr);
    }
    // Label data must be matched key by key, as blending between two keys would give the colour of
    // neither. The first column alone being labels is enough. Kinds not named here keep the mode
    // set by PLIV_HuemarkOptInit.
    if (is_vfr)
      Sover->OptScl->interpmode = PLIV_NEAREST_NEIGHBOR;
    else if (is_label || PLIV_is_Label_dset_col(dset, 0))
      Sover->OptScl->interpmode = PLIV_DIRECT;
  }
  // FYES and FNO override every kind, while plain YES counts only where the kind left the matter
  // open. A label dataset thus stays at 0 under YES but becomes 1 under FYES.
  if (PLIV_isEnv("PLIV_Sym_I_Range", "FYES")) {
    Sover->SymIrange = 1;
  } else if (PLIV_isEnv("PLIV_Sym_I_Range", "FNO")) {
    Sover->SymIrange = 0;
  } else if (!decided) {
    Sover->SymIrange = PLIV_isEnv("PLIV_Sym_I_Range", "YES") ? 1 : 0;
  }
  RETURN(Sover);
}

// Empties what depends on the dataset's rows and keeps the record, its names, map, options,
// contours and dataset link. The pointers are nulled because the plane lives on and may be
// refilled, emptied again or freed.
bool PLIV_FreeOverlayPointerRecyclables(PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = {"PLIV_FreeOverlayPointerRecyclables"};
  ENTRY("PLIV_FreeOverlayPointerRecyclables");
  if (Sover == nullptr) {
    std::fprintf(stderr, "Error %s: Sover is NULL, nothing to do. Returning OK flag.\n", FuncName);
    RETURN(true);
  }
  std::free(Sover->NodeDef);
  Sover->NodeDef = nullptr;
  // The value -1 tells an emptied plane from one with a list of zero nodes.
  Sover->N_NodeDef = -1;
  Sover->FullList = -1;
  std::free(Sover->ColVec);
  Sover->ColVec = nullptr;
  std::free(Sover->ColAlpha);
  Sover->ColAlpha = nullptr;
  Sover->RemixID += 1;
  // The dataset link still stands here, so the cached columns can be cleared.
  if (!PLIV_SetOverlay_Vecs(Sover, 'A', -1, "clear", 0)) PLIV_S_Err("Failed to clear T/V");
  std::free(Sover->LocalOpacity);
  Sover->LocalOpacity = nullptr;
  destroy_clusters(Sover);
  RETURN(true);
}

// The array may hold null entries, which are passed over. Pointer and count are reset together, so
// calling it again, or on a plane without contours, does nothing.
void PLIV_KillOverlayContours(PLIV_OVERLAYS *Sover) {
  ENTRY("PLIV_KillOverlayContours");
  if (Sover == nullptr) EXRETURN;
  if (Sover->Contours != nullptr) {
    for (int i = 0; i < Sover->N_Contours; ++i)
      if (Sover->Contours[i]) (void)PLIV_freeDrawnROI(Sover->Contours[i]);
    std::free(Sover->Contours);
  }
  Sover->Contours = nullptr;
  Sover->N_Contours = 0;
  EXRETURN;
}

bool PLIV_FreeOverlayPointer(PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = {"PLIV_FreeOverlayPointer"};
  ENTRY("PLIV_FreeOverlayPointer");
  if (Sover == nullptr) {
    std::fprintf(stderr, "Error %s: Sover is NULL, nothing to do. Returning OK flag.\n", FuncName);
    RETURN(true);
  }
  // While others hold links, a call gives up one link and leaves the plane whole. It is taken
  // apart only by a call that finds N_links at 0, the value a new plane starts with. The caller
  // must drop its pointer in both cases.
  if (Sover->N_links > 0) {
    (void)PLIV_UnlinkFromPointer(Sover);
    RETURN(true);
  }
  // The caches are emptied while the dataset link still stands: without a
  // dataset the cache routine does nothing, and the columns would be lost.
  if (!PLIV_SetOverlay_Vecs(Sover, 'A', -1, "clear", 0)) PLIV_S_Err("Failed to clear T/V");
  // The dataset is unlinked, not freed outright, because other planes or lists may still hold it.
  if (Sover->dset_link) Sover->dset_link = static_cast<PLIV_DSET *>(PLIV_UnlinkFromPointer(Sover->dset_link));
  std::free(Sover->Label);
  std::free(Sover->Name);
  std::free(Sover->cmapname);
  PLIV_FreeHuemarkOpt(Sover->OptScl);
  Sover->OptScl = nullptr;
  Sover->rowgraph_mtd = nullptr;
  PLIV_KillOverlayContours(Sover);
  destroy_clusters(Sover);
  std::free(Sover->NodeDef);
  std::free(Sover->ColVec);
  std::free(Sover->ColAlpha);
  std::free(Sover->LocalOpacity);
  std::free(Sover);
  RETURN(true);
}

// Looks for the exact name first and returns the first plane that has it. Failing that, it
// compares Name with the file part of each plane's name and accepts only a single match. OverInd
// is -1 after an unsuccessful search, but is left untouched when the arguments are refused at the
// start.
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointer_arr(PLIV_OVERLAYS **Overlays, int N_Overlays, const char *Name, int *OverInd) {
  ENTRY("PLIV_Fetch_OverlayPointer_arr");
  if (Overlays == nullptr || Name == nullptr || N_Overlays <= 0) RETURN(nullptr);
  for (int i = 0; i < N_Overlays; ++i) {
    if (Overlays[i] && Overlays[i]->Name && std::strcmp(Overlays[i]->Name, Name) == 0) {
      if (OverInd) *OverInd = i;
      RETURN(Overlays[i]);
    }
  }
  int found = -1, count = 0;
  const size_t len = std::strlen(Name);
  for (int i = 0; i < N_Overlays; ++i) {
    // A plane name that matches only after its path is stripped must be longer than Name, so
    // shorter and equally long ones are skipped without the cost of parsing.
    if (Overlays[i] == nullptr || Overlays[i]->Name == nullptr || std::strlen(Overlays[i]->Name) <= len) continue;
    PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(Overlays[i]->Name, nullptr, 0);
    if (pn != nullptr && pn->FileName != nullptr && std::strcmp(pn->FileName, Name) == 0) {
      found = i;
      ++count;
    }
    (void)PLIV_Free_Parsed_Name(pn);
  }
  // With planes "/x/a.dset" and "/y/a.dset", asking for "a.dset" counts two and yields null: an
  // ambiguous short name is not resolved by guessing.
  if (count == 1) {
    if (OverInd) *OverInd = found;
    RETURN(Overlays[found]);
  }
  if (OverInd) *OverInd = -1;
  RETURN(nullptr);
}

PLIV_OVERLAYS *PLIV_Fetch_OverlayPointer(void *ado, const char *Name, int *OverInd) {
  static const char FuncName[] = {"PLIV_Fetch_OverlayPointer"};
  ENTRY("PLIV_Fetch_OverlayPointer");
  if (ado == nullptr || Name == nullptr) RETURN(nullptr);
  // Kinds refused in this switch return null without writing OverInd, so callers should test the
  // returned pointer and not the index. A volume object is refused silently here, though the
  // search by dataset accepts it.
  const int kind = *static_cast<int *>(ado);
  switch (kind) {
    case VO_type: RETURN(nullptr);
    case ANY_DSET_type: PLIV_S_Err("Why any here?"); RETURN(nullptr);
    case MD_DSET_type:
      PLIV_S_Warn(
          "You could get an overlay pointer associated with a subdomain, but that is usually not done "
          "with this function. One uses CDOM_type instead.");
      RETURN(nullptr);
    case SO_type:
    case TRACT_type:
    case CDOM_type:
    case GDSET_type: {
      PLIV_OVERLAYS **planes;
      int N;
      if (!object_planes(ado, &planes, &N)) RETURN(nullptr);
      RETURN(PLIV_Fetch_OverlayPointer_arr(planes, N, Name, OverInd));
    }
    default: PLIV_S_Err("Not ready for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind)); RETURN(nullptr);
  }
}

// Planes are compared by dataset pointer, not by content or identifier, so a copy of the dataset
// does not match. Exactly one plane must be linked to it; two or more give a message, null and an
// index of -1.
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointerByDset_arr(PLIV_OVERLAYS **Overlays, int N_Overlays, const PLIV_DSET *dset,
                                                   int *OverInd) {
  static const char FuncName[] = {"PLIV_Fetch_OverlayPointerByDset_arr"};
  ENTRY("PLIV_Fetch_OverlayPointerByDset_arr");
  if (dset == nullptr) {
    PLIV_SL_Warn("NULL dset");
    RETURN(nullptr);
  }
  int ind = -1, count = 0;
  // A null array skips the loop and ends as not found, which covers a surface that has no planes
  // yet.
  for (int i = 0; Overlays != nullptr && i < N_Overlays; ++i) {
    if (Overlays[i] && Overlays[i]->dset_link == dset) {
      ind = i;
      ++count;
    }
  }
  if (count > 1) {
    PLIV_SL_Err("Multiple overlays found for dset!");
    ind = -1;
  }
  if (OverInd) *OverInd = ind;
  RETURN(count == 1 ? Overlays[ind] : nullptr);
}

PLIV_OVERLAYS *PLIV_Fetch_OverlayPointerByDset(void *ado, const PLIV_DSET *dset, int *OverInd) {
  static const char FuncName[] = {"PLIV_Fetch_OverlayPointerByDset"};
  ENTRY("PLIV_Fetch_OverlayPointerByDset");
  if (ado == nullptr || dset == nullptr) {
    PLIV_SL_Warn("NULL dset");
    RETURN(nullptr);
  }
  const int kind = *static_cast<int *>(ado);
  // The kinds accepted differ from those of the search by name: volume objects are taken here, and
  // tracts fall through to the error.
  switch (kind) {
    case ANY_DSET_type: PLIV_S_Err("Why any?"); RETURN(nullptr);
    case MD_DSET_type: PLIV_S_Err("Why MD?"); RETURN(nullptr);
    case SO_type:
    case VO_type:
    case CDOM_type:
    case GDSET_type: {
      PLIV_OVERLAYS **planes;
      int N;
      if (!object_planes(ado, &planes, &N)) RETURN(nullptr);
      RETURN(PLIV_Fetch_OverlayPointerByDset_arr(planes, N, dset, OverInd));
    }
    default:
      PLIV_S_Err("Not ready for type %s (%d)\n", PLIV_ObjectTypeCode2ObjectTypeName(kind), kind);
      RETURN(nullptr);
  }
}

// Gathers a printable description of the planes in a growing buffer and returns it as a string for
// the caller to free. A null array or a null plane is noted in the text and is not an error.
char *PLIV_ColorOverlayPlane_Info(PLIV_OVERLAYS **Overlays, int N_Overlays, int detail) {
  ENTRY("PLIV_ColorOverlayPlane_Info");
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  SS = PLIV_StringAppend_va(SS, "Info on %d color overlay planes:\n---------------------------------\n", N_Overlays);
  if (Overlays == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL Overlays");
  } else {
    for (int i = 0; i < N_Overlays; ++i) {
      const PLIV_OVERLAYS *S = Overlays[i];
      if (S == nullptr) {
        SS = PLIV_StringAppend(SS, "\tNULL overlay plane.\n");
        continue;
      }
      SS = PLIV_StringAppend_va(
          SS,
          "\n---> Overlay plane %s:\npointer %p, dset_link %p\norder %d, indexed %d, datum level %d\nDimFact %f, "
          "global opacity %f, isBackGrnd (isBackground) %d.\nForceIntRange %f, %f.\nSymIrange = %d, LinkMode %d \n",
          S->Name, static_cast<const void *>(S), static_cast<const void *>(S->dset_link), S->PlaneOrder, i, S->dtlvl,
          S->DimFact, S->GlobalOpacity, S->isBackGrnd, S->ForceIntRange[0], S->ForceIntRange[1], S->SymIrange,
          S->LinkMode);
      SS = PLIV_StringAppend_va(SS, "N_links = %d\n", S->N_links);
      SS = PLIV_StringAppend_va(SS, "LinkedPtrType = %d\n", S->LinkedPtrType);
      SS = PLIV_StringAppend_va(SS, "owner_id = %s\n", S->owner_id);
      // The row count comes from the linked dataset, with -1 when there is none, so it can be
      // compared with the number of nodes the plane lists.
      const int n_alloc = (S->dset_link && S->dset_link->dnel) ? S->dset_link->dnel->vec_len : -1;
      SS = PLIV_StringAppend_va(SS, "ShowMode=%d, N_Alloc=%d, N_NodeDef=%d\n", S->ShowMode, n_alloc, S->N_NodeDef);
      SS = PLIV_StringAppend(SS, "\n");
      SS = PLIV_StringAppend_va(SS, "\tindex\tR\tG\tB\tLocOp\t\tDsetVal @RemixID %d\n", S->RemixID);
      if (S->ColVec && S->LocalOpacity && S->V) {
        int n = S->N_NodeDef;
        // Below detail 2 at most five rows are printed: 4 nodes print 4 rows, 5 or 5000 print 5.
        if (detail < 2 && n > 4) n = 5;
        for (int j = 0; j < n; ++j) {
          // V can hold fewer values than there are listed nodes; rows past its end show 0 so that
          // nothing is read beyond it.
          const float v = j < S->N_V ? S->V[j] : 0.0f;
          SS =
              PLIV_StringAppend_va(SS, "\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t\t%.3f\n", S->NodeDef ? S->NodeDef[j] : -1,
                                   S->ColVec[3 * j], S->ColVec[3 * j + 1], S->ColVec[3 * j + 2], S->LocalOpacity[j], v);
        }
        SS = PLIV_StringAppend(SS, "\n");
      } else {
        SS = PLIV_StringAppend_va(SS, "No ColVec %p, or LocalOpacity %p, or V %p\n",
                                  static_cast<const void *>(S->ColVec), static_cast<const void *>(S->LocalOpacity),
                                  static_cast<const void *>(S->V));
      }
      if (S->cmapname)
        SS = PLIV_StringAppend_va(SS, "cmapname = %s\n", S->cmapname);
      else
        SS = PLIV_StringAppend(SS, "cmapname = NULL\n");
      if (S->Contours)
        SS = PLIV_StringAppend_va(SS, "%d contours, pointer %p\n", S->N_Contours,
                                  static_cast<const void *>(S->Contours));
      else
        SS = PLIV_StringAppend_va(SS, "%d contours, NULL pointer\n", S->N_Contours);
      // The flag is static, so this routine asks for the database to be built at most once in the
      // life of the process, however many planes or calls find it missing.
      static bool db_tried = false;
      if (PLIV_ColorDb_Get() == nullptr && !db_tried) {
        db_tried = true;
        (void)PLIV_FindNamedColMap("");
      }
      if (const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get(); db != nullptr) {
        // A plane without a map name, or a database without maps, gives -1 and is reported as not
        // found.
        const int im = S->cmapname && db->CMv ? PLIV_Find_ColorMap(S->cmapname, db->CMv, db->N_maps, -2) : -1;
        if (im >= 0) {
          // The address of entry im with a count of 1 describes just this plane's map. The text is
          // this routine's to free once appended, as are the option and cluster texts below.
          char *cm = PLIV_ColorMapVec_Info(db->CMv + im, 1, detail);
          if (cm) SS = PLIV_StringAppend(SS, cm);
          std::free(cm);
        } else {
          SS = PLIV_StringAppend(SS, "cmap not found.\n");
        }
        char *opt = PLIV_HuemarkOpt_Info(S->OptScl);
        if (opt) SS = PLIV_StringAppend(SS, opt);
        std::free(opt);
      } else {
        SS = PLIV_StringAppend(SS, "\tNULL PLIV color maps.\n");
      }
      if (S->ClustList != nullptr) {
        char *clusters = PLIV_Show_Brenlow_list_Info(S->ClustList, 1, "Interactive Cluster Results", "No1DColHead");
        if (clusters != nullptr) SS = PLIV_StringAppend(SS, clusters);
        std::free(clusters);
      } else {
        SS = PLIV_StringAppend(SS, "NULL ClustList\n");
      }
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) RETURN(nullptr);
  // The characters are taken out of the buffer record before the record is freed, so that only the
  // string itself outlives the call.
  char *s = SS->s;
  std::free(SS);
  RETURN(s);
}
