/*
 * Writes pictures to files as GIF through giflib or as BMP through Qt, each encoded into memory
 * first and then handed to WriteFileAtomic. A GIF is first made opaque, with transparent parts on
 * white, and its distinct colours are counted. Up to 256 of them become the palette as they are;
 * more are reduced by a median cut weighted by pixel counts, which maps every colour to a palette
 * slot. The pixels are then written line by line as palette indices. FramedPicture draws part of a
 * canvas inside a grey rounded frame two pixels wide, and SaveCanvasAsGif writes that framed
 * picture as a GIF.
 */
#include "results/ui/gif_writer.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/atomic_file.h"

namespace corv {

namespace {

constexpr int kMaxColours = 256;
constexpr int kMaxGifSide = 65535;  // the screen and image sizes are 16-bit fields

struct ColourCount {
  QRgb colour;
  std::uint32_t count;
};

// Axis 0 is red, 1 green, anything else blue.
int Channel(QRgb c, int axis) {
  return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// A box of the median cut: a run [begin, end) of the colour list.
struct Box {
  std::size_t begin;
  std::size_t end;
  int axis = 0;  // the channel with the widest spread
  int spread = 0;
};

// Finds each channel's lowest and highest value in the box and keeps the channel with the widest
// range; a tie goes to the earlier channel. Red 10..200 and green 0..250 give axis green with
// spread 250.
void Measure(Box& box, const std::vector<ColourCount>& colours) {
  std::array<int, 3> lo{255, 255, 255};
  std::array<int, 3> hi{0, 0, 0};
  for (std::size_t i = box.begin; i < box.end; ++i) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], Channel(colours[i].colour, a));
      hi[a] = std::max(hi[a], Channel(colours[i].colour, a));
    }
  }
  box.spread = -1;
  for (int a = 0; a < 3; ++a) {
    if (hi[a] - lo[a] > box.spread) {
      box.spread = hi[a] - lo[a];
      box.axis = a;
    }
  }
}

// Median cut over the distinct colours weighted by their pixel counts: the box with the
// widest spread is split at the weighted median of that channel until there are 256
// boxes. Each colour maps to its box's weighted average.
void MedianCut(std::vector<ColourCount>& colours, std::vector<QRgb>& palette,
               std::unordered_map<QRgb, std::uint8_t>& index) {
  std::vector<Box> boxes{Box{0, colours.size()}};
  Measure(boxes[0], colours);
  while (boxes.size() < static_cast<std::size_t>(kMaxColours)) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      // A box of one colour cannot be split, whatever its spread says.
      const int sa = a.end - a.begin > 1 ? a.spread : -1;
      const int sb = b.end - b.begin > 1 ? b.spread : -1;
      return sa < sb;
    });
    // Stops before 256 boxes when no box with two or more colours has a positive spread.
    if (widest->end - widest->begin < 2 || widest->spread <= 0) break;
    Box box = *widest;
    const int axis = box.axis;
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [axis](const ColourCount& a, const ColourCount& b) {
                return Channel(a.colour, axis) < Channel(b.colour, axis);
              });
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    std::uint64_t running = 0;
    // Counts are summed in channel order until they reach half the total, and the cut falls after
    // that colour; the loop ends one colour early, so both halves keep at least one colour. Counts
    // 5, 1, 1, 3 give a total of 10, reached by the first colour, so the halves are {5} and {1, 1,
    // 3}.
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i < box.end - 1; ++i) {
      running += colours[i].count;
      cut = i + 1;
      if (running * 2 >= total) break;
    }
    Box left{box.begin, cut};
    Box right{cut, box.end};
    Measure(left, colours);
    Measure(right, colours);
    *widest = left;
    boxes.push_back(right);
  }
  palette.clear();
  for (const Box& box : boxes) {
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const auto& c = colours[i];
      r += std::uint64_t(qRed(c.colour)) * c.count;
      g += std::uint64_t(qGreen(c.colour)) * c.count;
      b += std::uint64_t(qBlue(c.colour)) * c.count;
      n += c.count;
    }
    const auto slot = static_cast<std::uint8_t>(palette.size());
    // The weighted average is rounded to the nearest value: a red sum of 301 over 2 pixels gives
    // (301 + 1) / 2 = 151. Every colour has a count of at least 1, so n is never 0.
    palette.push_back(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
    // Every distinct colour in the box maps to this slot; there are at most 256 boxes, so the slot
    // fits in a byte.
    for (std::size_t i = box.begin; i < box.end; ++i) index[colours[i].colour] = slot;
  }
}

// The picture as opaque 32-bit pixels, transparent parts on white.
QImage Opaque(const QImage& image) {
  // A picture without alpha only needs converting; with alpha it is painted over white, so
  // half-transparent pixels are blended with white.
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// Output callback for EGifOpen: the bytes are appended to the QByteArray given as user data, and
// returning the full length reports them all written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<QByteArray*>(gif->UserData);
  out->append(reinterpret_cast<const char*>(data), length);
  return length;
}

bool EncodeGif(const QImage& picture, QByteArray& out, std::string& reason) {
  const int width = picture.width();
  const int height = picture.height();

  std::unordered_map<QRgb, std::uint32_t> histogram;
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    // The top byte is set on every pixel, and the look-up when writing sets it the same way, so
    // the keys of the histogram and the index always match.
    for (int x = 0; x < width; ++x) ++histogram[line[x] | 0xff000000u];
  }
  std::vector<QRgb> palette;
  std::unordered_map<QRgb, std::uint8_t> index;
  if (histogram.size() <= static_cast<std::size_t>(kMaxColours)) {
    for (const auto& [colour, count] : histogram) {
      index[colour] = static_cast<std::uint8_t>(palette.size());
      palette.push_back(colour);
    }
  } else {
    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (const auto& [colour, count] : histogram) colours.push_back({colour, count});
    MedianCut(colours, palette, index);
  }

  // A colour table holds a power of two entries, at least two.
  const int bits = std::max(1, GifBitSize(static_cast<int>(palette.size())));
  std::vector<GifColorType> table(std::size_t(1) << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) {
    table[i] = GifColorType{static_cast<GifByteType>(qRed(palette[i])), static_cast<GifByteType>(qGreen(palette[i])),
                            static_cast<GifByteType>(qBlue(palette[i]))};
  }

  int code = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &code);
  if (gif == nullptr) {
    reason = GifError(code);
    return false;
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  // The chain stops at the first failure: a global colour table with the computed bits and
  // background 0, then one image covering the whole screen, not interlaced and without a local
  // colour table.
  bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  // Lines stop at the first failed write; each pixel is replaced by its palette slot.
  for (int y = 0; ok && y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < width; ++x) row[std::size_t(x)] = index.at(line[x] | 0xff000000u);
    ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
  }
  // A missing colour map is reported as lack of memory; otherwise giflib's own error code gives
  // the reason.
  if (!ok) reason = map == nullptr ? "out of memory" : GifError(gif->Error);
  GifFreeMapObject(map);
  // The file is closed even after a failure, but a closing error replaces the reason only when
  // everything before it succeeded, so the first failure is the one reported.
  if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
    reason = GifError(code);
    ok = false;
  }
  return ok;
}

// Rejects a null or empty picture, and one with either side above maxSide, with a message naming
// the path and, for a large one, its size.
bool CheckSize(const QImage& image, const std::string& path, int maxSide, std::string& error) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    error = "Cannot write the picture \"" + path + "\": the picture is empty";
    return false;
  }
  if (image.width() > maxSide || image.height() > maxSide) {
    error = "Cannot write the picture \"" + path + "\": " + std::to_string(image.width()) + " x " +
            std::to_string(image.height()) + " pixels is too large";
    return false;
  }
  return true;
}

}  // namespace

bool WriteGifFile(const QImage& image, const std::string& path, std::string& error) {
  if (!CheckSize(image, path, kMaxGifSide, error)) return false;
  QByteArray bytes;
  std::string reason;
  if (!EncodeGif(Opaque(image), bytes, reason)) {
    error = "Cannot write the GIF picture \"" + path + "\": " + reason;
    return false;
  }
  // The encoded bytes go to the file in one atomic write, which fills in error when it fails.
  return WriteFileAtomic(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

// The result is 4 pixels larger each way than the region: w 100 and h 50 give 104 x 54, a grey
// rounded border 2 pixels wide around a white area with the canvas's top-left w x h pixels drawn
// inside. Negative sizes count as 0.
QImage FramedPicture(const QImage& canvas, int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  QImage framed(w + 4, h + 4, QImage::Format_RGB32);
  framed.fill(Qt::white);
  QPainter painter(&framed);
  const QColor grey(0x80, 0x80, 0x80);
  painter.setPen(Qt::NoPen);
  painter.setBrush(grey);
  painter.drawRoundedRect(QRect(0, 0, w + 4, h + 4), 2, 2);
  painter.fillRect(QRect(2, 2, w, h), Qt::white);
  painter.drawImage(QPoint(2, 2), canvas, QRect(0, 0, w, h));
  return framed;
}

bool SaveCanvasAsGif(const QImage& canvas, int w, int h, const std::string& path, std::string& error) {
  return WriteGifFile(FramedPicture(canvas, w, h), path, error);
}

bool WriteBitmapFile(const QImage& image, const std::string& path, std::string& error) {
  // A bitmap's sizes are 32-bit fields, but its rows must fit in memory: keep to what
  // a chart can be.
  if (!CheckSize(image, path, 32767, error)) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Converted to 24-bit RGB and encoded as BMP into the in-memory buffer before anything touches
  // the file.
  if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) {
    error = "Cannot write the bitmap \"" + path + "\": the picture could not be encoded";
    return false;
  }
  return WriteFileAtomic(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

}  // namespace corv
