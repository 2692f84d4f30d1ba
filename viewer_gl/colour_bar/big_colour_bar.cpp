// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include "surface/colour/standard_colour_maps.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/big_bar_picture.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_accessors.h"

// The drawing library's and the toolkit's headers.
#include "viewer_gl/colour_bar/big_colour_bar.h"
#include "viewer_gl/colour_bar/colour_bar_widget.h"
#include "widgets/x_images.h"

// The toolkit's widgets.
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

namespace {

// What the big bars show, shared by all controllers: the map and colours
// last painted, their X image, and the display context made on first use
// (made again for a bar on another screen).
struct BigBarCache {
  PLIV_BigBarKey key;
  XImage *image = nullptr;
  KDX_DC *dc = nullptr;
};
BigBarCache &cache() {
  static BigBarCache c;
  return c;
}

PLIV_X_SurfCont *cont_of(void *ado) { return ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr; }

// The X image of CM for the display context (kept until the map or its
// colours change); null when it cannot be made.
XImage *image_of(const PLIV_COLOR_MAP *CM, Widget pbar) {
  BigBarCache &c = cache();
  if (!PLIV_BigBarKeySame(c.key, CM)) {
    c.key = PLIV_BigBarKeyOf(CM);
    KDX_kill_XImage(c.image);
    c.image = nullptr;
  }
  if (c.dc != nullptr && (c.dc->display != XtDisplay(pbar) || c.dc->screen != XtScreen(pbar))) {
    // A context serves one screen; the old one stays alive as contexts do.
    KDX_kill_XImage(c.image);
    c.image = nullptr;
    c.dc = nullptr;
  }
  if (c.image != nullptr) return c.image;
  MRI_IMAGE *im = PLIV_BigBarImage(CM);
  if (im == nullptr) return nullptr;
  if (c.dc == nullptr) c.dc = KDX_new_DC(pbar, 4, 0, nullptr, nullptr, 1.0, 0);
  if (c.dc != nullptr) c.image = mri_to_XImage(c.dc, im);
  mri_free(im);
  return c.image;
}

}  // namespace

Widget PLIV_CreatePbarArea(Widget parent, void *ado) {
  PLIV_X_SurfCont *K = cont_of(ado);
  if (K == nullptr || parent == nullptr) return nullptr;
  Widget pbar =
      XtVaCreateManagedWidget("pbar", xmDrawingAreaWidgetClass, parent, XmNwidth, PLIV_BIG_BAR_WIDTH, XmNheight,
                              PLIV_BIG_BAR_HEIGHT, XmNallowShellResize, False, XmNtraversalOn, False, nullptr);
  XtAddCallback(pbar, XmNexposeCallback, PLIV_PBAR_bigexpose_CB, ado);
  XtAddCallback(pbar, XmNresizeCallback, PLIV_PBAR_bigresize_CB, ado);
  XtAddCallback(pbar, XmNinputCallback, PLIV_PBAR_biginput_CB, ado);
  K->PbarWidget = pbar;
  return pbar;
}

Widget PLIV_CreateCmapBars(Widget parent, void *ado) {
  static const char FuncName[] = {"PLIV_CreateCmapBars"};
  Widget area = PLIV_CreateCmapArea(parent, ado);
  if (area == nullptr || PLIVg_CF == nullptr || !PLIVg_CF->X11CmapForSnapshots) return area;
  PLIV_S_Warn("Creating X11 cmap for snapshot taking only!");
  if (PLIV_CreatePbarArea(parent, ado) != nullptr) XtVaSetValues(area, XmNwidth, 1, XmNheight, 1, nullptr);
  return area;
}

void PLIV_PBAR_bigexpose_CB(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_PBAR_bigexpose_CB"};
  PLIV_X_SurfCont *K = cont_of(ado);
  if (K == nullptr) {
    PLIV_SL_Err("NULL DO or Cont");
    return;
  }
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  const PLIV_COLOR_MAP *CM = P != nullptr ? PLIV_CmapOfPlane(P) : nullptr;
  if (CM == nullptr) CM = PLIV_FindNamedColMap("byr64");
  if (CM == nullptr) {
    PLIV_S_Err("Failed to get byr64");
    return;
  }
  auto pbar = static_cast<Widget>(K->PbarWidget);
  if (pbar == nullptr) return;
  XImage *xim = image_of(CM, pbar);
  if (xim == nullptr || !XtIsManaged(pbar) || !XtIsRealized(pbar)) return;
  // An image of another depth than the window's would be a protocol error.
  int depth = 0;
  XtVaGetValues(pbar, XmNdepth, &depth, nullptr);
  if (depth != xim->depth) {
    PLIV_S_Err("The bar's window has depth %d, its picture %d: not painted", depth, xim->depth);
    return;
  }
  XPutImage(XtDisplay(pbar), XtWindow(pbar), cache().dc->gc, xim, 0, 0, 0, 0, PLIV_BIG_BAR_WIDTH, PLIV_BIG_BAR_HEIGHT);
}

void PLIV_PBAR_bigresize_CB(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_PBAR_bigresize_CB"};
  if (cont_of(ado) == nullptr) PLIV_SL_Err("NULL DO or Cont");
}

void PLIV_PBAR_biginput_CB(Widget, XtPointer ado, XtPointer) {
  static const char FuncName[] = {"PLIV_PBAR_biginput_CB"};
  if (cont_of(ado) == nullptr) PLIV_SL_Err("NULL DO or Cont");
}
