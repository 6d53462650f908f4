// PNG and PDF output through librsvg and cairo.
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "humidgas/chart/raster.h"

namespace humidgas::chart::internal {
namespace {

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

[[noreturn]] void Fail(const std::string& what) {
  throw render::InputError(fmt::format("-o: the chart could not be rendered ({})", what));
}

}  // namespace

std::string RasterOf(const std::string& svg, OutputFormat format) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_data(
      reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) {
    const std::string message = error ? error->message : "librsvg refused the SVG";
    if (error) g_error_free(error);
    Fail(message);
  }
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width > 0) ||
      !(height > 0))
    Fail("the SVG has no size");
  const int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));

  std::string out;
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      format == OutputFormat::kPdf
          ? cairo_pdf_surface_create_for_stream(Append, &out, width, height)
          : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) Fail("no cairo surface");
  {
    std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
      const std::string message = error ? error->message : "librsvg failed";
      if (error) g_error_free(error);
      Fail(message);
    }
  }
  if (format == OutputFormat::kPng) {
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &out) != CAIRO_STATUS_SUCCESS)
      Fail("PNG encoding failed");
  } else {
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) Fail("PDF writing failed");
  }
  return out;
}

}  // namespace humidgas::chart::internal
