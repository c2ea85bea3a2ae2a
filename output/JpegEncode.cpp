// The JPEG encoding of the page images through libjpeg, with the library's
// defaults: baseline, three components, the standard tables at the quality.
#include <QImage>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "output/JpegPages.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

struct ErrorJump {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's default error exit ends the process: come back here instead.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}

void Silent(j_common_ptr) {}

}  // namespace

std::optional<std::string> EncodeJpeg(const QImage& source, int quality) {
  if (source.isNull()) return std::nullopt;
  const QImage image =
      source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo{};
  ErrorJump err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = Silent;
  // Nothing with a destructor is made between here and the last call that
  // may jump back. (The library may have grown its output buffer before an
  // error; that buffer is its own and is not freed here.)
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string data(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  return data;
}
