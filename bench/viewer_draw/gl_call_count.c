/* A preload library that counts the drawing calls a program makes between
 * buffer swaps: the immediate-mode calls that would be made per node or per
 * triangle (glBegin, glVertex*, glNormal*, glColor*, glArrayElement, ...)
 * and the array draws.  At each glXSwapBuffers it writes one line to
 * standard error and starts again from zero.
 *
 *   LD_PRELOAD=/path/libbench_gl_call_count.so bench_viewer_draw 3 5
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include <GL/gl.h>
#include <GL/glx.h>

static unsigned long g_immediate, g_arrays, g_frame;

#define NEXT(name, type) \
  static type next = NULL; \
  if (next == NULL) next = (type)dlsym(RTLD_NEXT, name)

/* Immediate-mode entry points: each counts one call and passes it on. */
#define IMMEDIATE(fn, params, args)                  \
  void fn params {                                   \
    typedef void (*fn_t) params;                     \
    NEXT(#fn, fn_t);                                 \
    ++g_immediate;                                   \
    if (next != NULL) next args;                     \
  }

IMMEDIATE(glBegin, (GLenum m), (m))
IMMEDIATE(glEnd, (void), ())
IMMEDIATE(glVertex2f, (GLfloat x, GLfloat y), (x, y))
IMMEDIATE(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
IMMEDIATE(glVertex3fv, (const GLfloat *v), (v))
IMMEDIATE(glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
IMMEDIATE(glVertex3dv, (const GLdouble *v), (v))
IMMEDIATE(glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
IMMEDIATE(glNormal3fv, (const GLfloat *v), (v))
IMMEDIATE(glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
IMMEDIATE(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
IMMEDIATE(glColor3fv, (const GLfloat *v), (v))
IMMEDIATE(glColor4fv, (const GLfloat *v), (v))
IMMEDIATE(glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))
IMMEDIATE(glColor4ubv, (const GLubyte *v), (v))
IMMEDIATE(glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
IMMEDIATE(glArrayElement, (GLint i), (i))
IMMEDIATE(glMaterialfv, (GLenum f, GLenum p, const GLfloat *v), (f, p, v))
IMMEDIATE(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
IMMEDIATE(glCallList, (GLuint l), (l))

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
  typedef void (*fn_t)(GLenum, GLsizei, GLenum, const void *);
  NEXT("glDrawElements", fn_t);
  ++g_arrays;
  if (next != NULL) next(mode, count, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  typedef void (*fn_t)(GLenum, GLint, GLsizei);
  NEXT("glDrawArrays", fn_t);
  ++g_arrays;
  if (next != NULL) next(mode, first, count);
}

void glXSwapBuffers(Display *dpy, GLXDrawable d) {
  typedef void (*fn_t)(Display *, GLXDrawable);
  NEXT("glXSwapBuffers", fn_t);
  fprintf(stderr, "frame %lu: %lu array draws, %lu immediate-mode calls\n", ++g_frame, g_arrays, g_immediate);
  g_arrays = g_immediate = 0;
  if (next != NULL) next(dpy, d);
}
