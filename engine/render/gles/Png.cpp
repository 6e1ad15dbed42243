// Screenshots as PNG files, deflated by zlib: a 720 x 1280 frame encodes in a few milliseconds
// (each row filtered by its difference to the row above, then the fastest deflate level), where
// a general-purpose encoder that tries every filter on every row takes a hundred.
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/render/gles/GlesRenderer.h"

namespace rebound {
namespace {

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  Put32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// Into scratch.png, with the other buffers of `scratch` as its workspace; false when zlib fails.
bool EncodePng(const Image& image, PngScratch& scratch) {
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::string& filtered =
      scratch.filtered;  // each row: its filter type (2, "up"), then the bytes less those above
  filtered.resize((stride + 1) * static_cast<size_t>(image.height));
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    char* row = &filtered[y * (stride + 1)];
    const uint8_t* now = image.rgba.data() + y * stride;
    row[0] = 2;
    for (size_t x = 0; x < stride; ++x)
      row[x + 1] = static_cast<char>(y == 0 ? now[x] : static_cast<uint8_t>(now[x] - now[x - stride]));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::string& packed = scratch.packed;
  packed.resize(packedSize);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(filtered.data()), static_cast<uLong>(filtered.size()),
                Z_BEST_SPEED) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::string header;
  Put32(header, static_cast<uint32_t>(image.width));
  Put32(header, static_cast<uint32_t>(image.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  std::string& png = scratch.png;
  png.assign("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return true;
}

}  // namespace

void WritePng(const std::string& path, const Image& image) {
  PngScratch scratch;
  WritePng(path, image, scratch);
}

void WritePng(const std::string& path, const Image& image, PngScratch& scratch) {
  if (image.width <= 0 || image.height <= 0) throw std::runtime_error("screenshot: nothing was rendered");
  if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    throw std::runtime_error("screenshot: the image's pixels do not match its size");
  // Encoded in memory and written by the atomic writer, which refuses to put a file where a
  // device or a pipe is and never leaves half a picture.
  if (!EncodePng(image, scratch)) throw std::runtime_error("cannot encode the screenshot " + path);
  try {
    WriteFileAtomic(path, scratch.png);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("screenshot: ") + e.what());
  }
}

}  // namespace rebound
