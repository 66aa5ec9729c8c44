#pragma once
// Picture files of the graph windows: a GIF of one picture (giflib) and a Windows
// bitmap. Both are written to a temporary file beside the target and renamed over it,
// so a failed write leaves an existing file as it was.
//
// Any thread: these touch only QImages, never widgets.
#include <QImage>
#include <string>

namespace corv {

// Writes image as a GIF file of one picture. GIF holds at most 256 colours: a picture
// with more is reduced by median cut, one with fewer keeps its colours exactly.
// Transparent parts are laid on white. False with an error text naming the file.
bool WriteGifFile(const QImage& image, const std::string& path, std::string& error);

// The framed export picture: (w + 4) × (h + 4) pixels, a #808080 rounded rectangle
// (corners of 2 pixels) over the whole picture, and the rectangle (0, 0)–(w, h) of
// canvas copied to (2, 2), so that a grey frame 2 pixels wide stays around it.
// Parts of (w, h) beyond the canvas stay white.
QImage FramedPicture(const QImage& canvas, int w, int h);

// FramedPicture written with WriteGifFile.
bool SaveCanvasAsGif(const QImage& canvas, int w, int h, const std::string& path, std::string& error);

// Writes image as a Windows bitmap file (24 bits per pixel).
bool WriteBitmapFile(const QImage& image, const std::string& path, std::string& error);

}  // namespace corv
