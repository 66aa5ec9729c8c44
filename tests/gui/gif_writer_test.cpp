// GIF and bitmap picture files, read back by ImageMagick's identify and by Qt's own
// image reader: format, sizes, colours (exact up to 256, within the median cut's error
// above), the grey frame of the framed export, and clear errors that leave an existing
// file alone.
#include "results/ui/gif_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

namespace corv::testing {
namespace {

// What identify reports: %m format, %w width, %h height and %k the number of distinct colours. It
// stays empty and zero when the output does not split into four parts.
struct Identified {
  QString format;
  int width = 0;
  int height = 0;
  int colours = 0;
};

// ImageMagick's view of the file, started with an argument vector.
Identified Identify(const QString& path) {
  QProcess process;
  // The arguments go as a list, so a path with spaces stays one argument; identify turns the
  // escaped "\n" into a line break, and only the first line is read.
  process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %k\\n"), path});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n').value(0).split(u' ');
  Identified id;
  if (parts.size() == 4) id = {parts[0], parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
  return id;
}

// Converting to RGB32 makes pixels comparable whatever format the decoder chose, palette or not;
// alpha comes back as 0xFF.
QImage ReadBack(const QString& path, const char* format) {
  QImageReader reader(path, format);
  QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
  return image.convertToFormat(QImage::Format_RGB32);
}

// The largest difference over red, green and blue, alpha ignored: (10, 20, 30) against (12, 15,
// 30) gives 5.
int ChannelError(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Four coloured quarters with a diagonal line: few colours, sharp edges.
QImage FewColours() {
  // 37 by 23 pixels, split at x = 18 and y = 11 so the quarters differ in size. Without
  // antialiasing the line is drawn in one colour, giving exactly five colours in all.
  QImage image(37, 23, QImage::Format_RGB32);
  image.fill(QColor(0xFF, 0x00, 0x00));
  QPainter painter(&image);
  painter.fillRect(18, 0, 19, 11, QColor(0x00, 0x80, 0x00));
  painter.fillRect(0, 11, 18, 12, QColor(0xFF, 0xFF, 0x00));
  painter.fillRect(18, 11, 19, 12, QColor(0x80, 0x00, 0x80));
  painter.setPen(QColor(0x12, 0x34, 0x56));
  painter.drawLine(0, 0, 36, 22);
  return image;
}

class GifWriterTest : public ::testing::Test {
 protected:
  // Files go into the temporary folder, which is removed with the fixture.
  std::string Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(GifWriterTest, FewColoursRoundTripExactly) {
  const QImage image = FewColours();
  std::string error;
  ASSERT_TRUE(WriteGifFile(image, Path("few.gif"), error)) << error;
  const Identified id = Identify(QString::fromStdString(Path("few.gif")));
  EXPECT_EQ(id.format, "GIF");
  EXPECT_EQ(id.width, 37);
  EXPECT_EQ(id.height, 23);
  // Five colours fit the palette, so every pixel must come back unchanged.
  EXPECT_EQ(id.colours, 5);

  const QImage back = ReadBack(QString::fromStdString(Path("few.gif")), "gif");
  ASSERT_EQ(back.size(), image.size());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST_F(GifWriterTest, ManyColoursStayWithinTheQuantisationError) {
  // 65536 colours of a smooth red/green ramp with blue crossing: 256 palette entries
  // cover it to within a few steps per channel.
  QImage image(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) image.setPixel(x, y, qRgb(x, y, (x + y) / 2));
  std::string error;
  ASSERT_TRUE(WriteGifFile(image, Path("ramp.gif"), error)) << error;
  const Identified id = Identify(QString::fromStdString(Path("ramp.gif")));
  EXPECT_EQ(id.format, "GIF");
  EXPECT_LE(id.colours, 256);
  EXPECT_GT(id.colours, 200);  // the palette is used, not collapsed

  const QImage back = ReadBack(QString::fromStdString(Path("ramp.gif")), "gif");
  ASSERT_EQ(back.size(), image.size());
  int worst = 0;
  double sum = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int e = ChannelError(back.pixel(x, y), image.pixel(x, y));
      worst = std::max(worst, e);
      sum += e;
    }
  }
  // No channel may be off by more than 16 steps, and the mean error per pixel must stay below 6.
  EXPECT_LE(worst, 16);
  EXPECT_LT(sum / (256.0 * 256.0), 6.0);
}

TEST_F(GifWriterTest, TransparentPartsBecomeWhite) {
  // A transparent picture with one opaque blue pixel: the writer puts it on white, and the blue
  // pixel stays blue.
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixel(3, 3, qRgba(0, 0, 0xFF, 0xFF));
  std::string error;
  ASSERT_TRUE(WriteGifFile(image, Path("alpha.gif"), error)) << error;
  const QImage back = ReadBack(QString::fromStdString(Path("alpha.gif")), "gif");
  EXPECT_EQ(back.pixel(0, 0), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(back.pixel(3, 3), qRgb(0, 0, 0xFF));
}

TEST_F(GifWriterTest, FramedExportAddsAGreyFrameOfTwoPixels) {
  const QImage canvas = FewColours();
  std::string error;
  // Only the rectangle (0, 0)-(30, 20) of the canvas is taken.
  ASSERT_TRUE(SaveCanvasAsGif(canvas, 30, 20, Path("framed.gif"), error)) << error;
  const Identified id = Identify(QString::fromStdString(Path("framed.gif")));
  EXPECT_EQ(id.format, "GIF");
  EXPECT_EQ(id.width, 34);
  EXPECT_EQ(id.height, 24);

  const QImage back = ReadBack(QString::fromStdString(Path("framed.gif")), "gif");
  ASSERT_EQ(back.size(), QSize(34, 24));
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  for (const QPoint p : {QPoint(2, 0), QPoint(17, 1), QPoint(0, 12), QPoint(33, 12), QPoint(20, 23), QPoint(1, 22)})
    EXPECT_EQ(back.pixel(p), grey) << p.x() << "," << p.y();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(back.pixel(x + 2, y + 2), canvas.pixel(x, y)) << x << "," << y;
}

TEST_F(GifWriterTest, FramedExportOfASmallerCanvasLeavesTheRestWhite) {
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(QColor(0, 0, 0xFF));
  // The 20 by 15 area is larger than the 10 by 10 canvas: (15, 5) and (5, 15) lie past the canvas
  // but inside the frame and are white; x = 23 is the last column, part of the grey frame.
  const QImage framed = FramedPicture(canvas, 20, 15);
  ASSERT_EQ(framed.size(), QSize(24, 19));
  EXPECT_EQ(framed.pixel(5, 5), qRgb(0, 0, 0xFF));
  EXPECT_EQ(framed.pixel(15, 5), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(framed.pixel(5, 15), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(framed.pixel(23, 10), qRgb(0x80, 0x80, 0x80));
}

TEST_F(GifWriterTest, BitmapRoundTripsExactly) {
  const QImage image = FewColours();
  std::string error;
  ASSERT_TRUE(WriteBitmapFile(image, Path("chart.bmp"), error)) << error;
  const Identified id = Identify(QString::fromStdString(Path("chart.bmp")));
  EXPECT_EQ(id.format, "BMP3");  // a Windows 3 bitmap, BITMAPINFOHEADER
  EXPECT_EQ(id.width, 37);
  EXPECT_EQ(id.height, 23);
  const QImage back = ReadBack(QString::fromStdString(Path("chart.bmp")), "bmp");
  ASSERT_EQ(back.size(), image.size());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST_F(GifWriterTest, FailuresAreNamedAndKeepTheOldFile) {
  const std::string existing = Path("old.gif");
  {
    QFile file(QString::fromStdString(existing));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("previous picture");
  }
  // Makes sure the temporary folder exists before a subfolder is made in it.
  ASSERT_TRUE(dir_.path().size() > 0);
  QDir(dir_.path()).mkdir(QStringLiteral("folder"));

  struct Case {
    const char* what;
    std::string path;
    QImage image;
    bool bitmap;
  };
  const Case cases[] = {
      {"empty picture", existing, QImage(), false},
      {"empty bitmap", existing, QImage(), true},
      {"too wide for GIF", existing, QImage(70000, 1, QImage::Format_RGB32), false},
      {"missing folder", Path("nowhere/chart.gif"), FewColours(), false},
      {"folder as target", Path("folder"), FewColours(), false},
      {"bitmap into missing folder", Path("nowhere/chart.bmp"), FewColours(), true},
  };
  // Every case must fail and name its path in the error text.
  for (const Case& c : cases) {
    std::string error;
    const bool ok = c.bitmap ? WriteBitmapFile(c.image, c.path, error) : WriteGifFile(c.image, c.path, error);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
  }
  QFile file(QString::fromStdString(existing));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("previous picture"));
  // Only old.gif is left as a file; "folder" is a directory and is not counted by QDir::Files.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
}

}  // namespace
}  // namespace corv::testing
