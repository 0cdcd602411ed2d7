// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HEIC pictures made at test time with libheif's own encoder.
#include <libheif/heif.h>

#include <QByteArray>
#include <cstring>

namespace nv::testing {

// A HEIC of width × height made with libheif's own encoder; empty where
// libheif has no HEVC encoder.
inline QByteArray heicBytes(int width, int height) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  QByteArray out;
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
      heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
          heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code == heif_error_Ok) {
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) memset(plane + y * stride, 0x80, size_t(width) * 3);
    heif_encoder_set_lossy_quality(encoder, 50);
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
      heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* target) {
                           static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                         }};
      if (heif_context_write(context, &writer, &out).code != heif_error_Ok) out.clear();
    }
  }
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return out;
}

// The same picture with "mif1" as the file's main brand: a HEIF that is not
// declared HEIC.
inline QByteArray heifBytes(int width, int height) {
  QByteArray bytes = heicBytes(width, height);
  if (bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp") bytes.replace(8, 4, "mif1");
  return bytes;
}

}  // namespace nv::testing
