// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small movie files made on the spot, so no media is kept in the tree: AVI
// containers holding uncompressed frames or PCM sound, which FFmpeg reads
// without any optional codec.
#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace mediafiles {

namespace detail {

inline void u32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}
inline void u16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}
inline QByteArray chunk(const char* id, const QByteArray& body) {
  QByteArray out(id, 4);
  u32(out, quint32(body.size()));
  out += body;
  if (body.size() % 2) out.append('\0');
  return out;
}
inline QByteArray list(const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); }

// One stream: its header and format, and the data chunks of its samples.
struct Stream {
  QByteArray header;
  QByteArray format;
  const char* chunkId;
  QList<QByteArray> samples;
};

inline QByteArray avi(const Stream& stream, quint32 microsPerFrame, quint32 width, quint32 height) {
  QByteArray mainHeader;
  for (quint32 v : {microsPerFrame, 0u, 0u, 0x10u /* has index */, quint32(stream.samples.size()), 0u, 1u, 0u, width,
                    height, 0u, 0u, 0u, 0u}) {
    u32(mainHeader, v);
  }
  const QByteArray headers = list(
      "hdrl", chunk("avih", mainHeader) + list("strl", chunk("strh", stream.header) + chunk("strf", stream.format)));
  QByteArray movi("movi");
  QByteArray index;
  for (const QByteArray& sample : stream.samples) {
    index.append(stream.chunkId, 4);
    u32(index, 0x10);  // key frame
    u32(index, quint32(movi.size()));
    u32(index, quint32(sample.size()));
    movi += chunk(stream.chunkId, sample);
  }
  return chunk("RIFF", QByteArray("AVI ") + headers + chunk("LIST", movi) + chunk("idx1", index));
}

inline QByteArray streamHeader(const char* type, const char* handler, quint32 scale, quint32 rate, quint32 length,
                               quint32 sampleSize, quint16 width, quint16 height) {
  QByteArray out(type, 4);
  out.append(handler, 4);
  u32(out, 0);  // flags
  u32(out, 0);  // priority and language
  u32(out, 0);  // initial frames
  u32(out, scale);
  u32(out, rate);
  u32(out, 0);  // start
  u32(out, length);
  u32(out, 0);           // suggested buffer size
  u32(out, 0xFFFFFFFF);  // quality
  u32(out, sampleSize);
  for (quint16 v : {quint16(0), quint16(0), width, height}) u16(out, v);
  return out;
}

}  // namespace detail

// A video of `frames` frames of width × height at `fps` frames a second,
// uncompressed 24-bit pixels shading from frame to frame.
inline QByteArray rawVideo(int width = 32, int height = 32, int frames = 10, int fps = 10) {
  using namespace detail;
  const int stride = (width * 3 + 3) & ~3;
  QByteArray format;
  for (quint32 v : {40u, quint32(width), quint32(height)}) u32(format, v);
  u16(format, 1);   // planes
  u16(format, 24);  // bits per pixel
  for (quint32 v : {0u /* BI_RGB */, quint32(stride * height), 0u, 0u, 0u, 0u}) u32(format, v);
  Stream stream{streamHeader("vids", "DIB ", 1, quint32(fps), quint32(frames), 0, quint16(width), quint16(height)),
                format,
                "00db",
                {}};
  for (int f = 0; f < frames; ++f) stream.samples.append(QByteArray(stride * height, char(f * 20)));
  return avi(stream, quint32(1000000 / fps), quint32(width), quint32(height));
}

// A movie holding one second of silent 16-bit mono sound and no video.
inline QByteArray audioOnly() {
  using namespace detail;
  QByteArray format;
  u16(format, 1);  // PCM
  u16(format, 1);  // channels
  u32(format, 8000);
  u32(format, 16000);
  u16(format, 2);   // block align
  u16(format, 16);  // bits per sample
  u16(format, 0);
  Stream stream{streamHeader("auds", "\0\0\0\0", 2, 16000, 8000, 2, 0, 0), format, "00wb", {QByteArray(16000, '\0')}};
  return avi(stream, 0, 0, 0);
}

}  // namespace mediafiles
