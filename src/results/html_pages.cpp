/*
 * Builds the markup pieces of the results pages. HtmlText and ResultHeaderHtml escape text.
 * MakeRelativeLink turns two file paths into a relative link that PercentEncoded makes fit for a
 * quoted attribute, and MakeHtmlAnchor wraps that link. ParseHtmlAnchor and IsRelativeLink let
 * ResultCellHtml keep just such anchors as markup. The only shared state is the flag that shows
 * the different-drive message once, until ResetDifferentDriveMessage clears it.
 */
#include "results/html_pages.h"

#include <cstdio>

#include "common/file_routines.h"
#include "common/text.h"

namespace corv {

namespace {

bool g_driveMessageShown = false;

// Bytes of UTF-8 sequences (0x80 and up) are not control characters here, so they pass through.
bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The size test keeps name[1] in range and needs at least one character after the colon.
bool HasDrive(std::string_view name) {
  return name.size() > 2 && name[1] == ':';
}

// For example, a blank (0x20) becomes "%20" and '#' becomes "%23"; every other byte, UTF-8
// included, is copied as it is.
std::string PercentEncoded(std::string_view link) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : link) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c) || c == ' ' || c == '"' || c == '%' || c == '#' || c == '?' || c == '&' || c == '<' || c == '>') {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (!IsControl(static_cast<unsigned char>(ch))) out += ch;
        break;
    }
  }
  return out;
}

std::string MakeRelativeLink(const std::string& fromFile, const std::string& toFile, Dialogs& dialogs) {
  // Drive letters compare case-insensitively, so "c:" and "C:" go on to build a link.
  if (HasDrive(fromFile) && HasDrive(toFile) && LowerAscii(fromFile.substr(0, 1)) != LowerAscii(toFile.substr(0, 1))) {
    if (!g_driveMessageShown) {
      g_driveMessageShown = true;
      dialogs.Information("KHTML-Link kann nicht erzeugt werden, da ein anderes Laufwerk angegeben ist:\r Link von: " +
                          fromFile + "\r      bis: " + toFile);
    }
    return {};
  }
  const std::string from = ReplaceAll(fromFile, "\\", "/");
  std::string to = ReplaceAll(toFile, "\\", "/");
  // A drive letter is the one part of such a name whose case does not count.
  if (HasDrive(from) && HasDrive(to)) to[0] = from[0];
  const std::size_t fromSlash = from.rfind('/');
  const std::size_t toSlash = to.rfind('/');
  const std::string fromFolder = fromSlash == std::string::npos ? "" : from.substr(0, fromSlash + 1);
  const std::string toFolder = toSlash == std::string::npos ? "" : to.substr(0, toSlash + 1);
  const std::string toName = toSlash == std::string::npos ? to : to.substr(toSlash + 1);

  // For example, from "C:/a/b/page.htm" to "c:/a/c/pic.gif": the drive copy makes the folders
  // "C:/a/b/" and "C:/a/c/", which share "C:/a/", 5 characters.
  std::size_t common = 0;
  while (common < fromFolder.size() && common < toFolder.size() && fromFolder[common] == toFolder[common]) ++common;
  // Only whole folder names are common: step back to just after a separator.
  while (common > 0 && fromFolder[common - 1] != '/') --common;

  std::string link;
  // One "../" is added per folder of fromFolder past the common part; "b/" gives one, so the
  // example yields "../c/pic.gif".
  for (std::size_t i = common; i < fromFolder.size(); ++i) {
    if (fromFolder[i] == '/') link += "../";
  }
  link += toFolder.substr(common) + toName;
  return PercentEncoded(link);
}

std::string MakeHtmlAnchor(const std::string& fromFile, const std::string& toFile, const std::string& text,
                           Dialogs& dialogs) {
  // An empty link from a different drive still gives an anchor, with an empty HREF.
  return "<A HREF=\"" + MakeRelativeLink(fromFile, toFile, dialogs) + "\">" + HtmlText(text) + "</A>";
}

std::string EncodeLinkPath(std::string_view path) {
  return PercentEncoded(path);
}

std::string DecodeRelativeLink(std::string_view link) {
  std::string out;
  for (std::size_t i = 0; i < link.size(); ++i) {
    // Only a '%' with two hex digits after it is decoded: "%20" gives a blank, while "a%2" stays
    // as it is.
    if (link[i] == '%' && i + 2 < link.size() && HexValue(link[i + 1]) >= 0 && HexValue(link[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(link[i + 1]) * 16 + HexValue(link[i + 2]));
      i += 2;
    } else {
      out += link[i];
    }
  }
  return out;
}

bool IsRelativeLink(std::string_view link) {
  // Empty counts as relative, so the empty link of a different-drive anchor keeps its anchor.
  if (link.empty()) return true;
  if (link.front() == '/') return false;
  for (const char c : link) {
    // A ":" would make the start a scheme ("javascript:", "file:") or a drive.
    if (c == ':' || c == '\\' || IsControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool ParseHtmlAnchor(std::string_view cell, std::string& link, std::string& text) {
  static constexpr std::string_view kOpen = "<A HREF=\"";
  static constexpr std::string_view kClose = "</A>";
  // The checks pin the cell to the prefix, the link up to the first quote, '">', the text and
  // "</A>"; the size check keeps the prefix and suffix from overlapping.
  if (cell.substr(0, kOpen.size()) != kOpen) return false;
  if (cell.size() < kOpen.size() + kClose.size() || cell.substr(cell.size() - kClose.size()) != kClose) return false;
  const std::size_t quote = cell.find('"', kOpen.size());
  if (quote == std::string_view::npos || quote + 1 >= cell.size() || cell[quote + 1] != '>') return false;
  const std::size_t textStart = quote + 2;
  if (textStart > cell.size() - kClose.size()) return false;
  const std::string_view inner = cell.substr(textStart, cell.size() - kClose.size() - textStart);
  if (inner.find('<') != std::string_view::npos) return false;
  link = std::string(cell.substr(kOpen.size(), quote - kOpen.size()));
  text = std::string(inner);
  return true;
}

std::string ResultCellHtml(std::string_view cell) {
  std::string link, text;
  // A cell that fails any of these tests is escaped whole, so its anchor markup shows as text.
  if (ParseHtmlAnchor(cell, link, text) && IsRelativeLink(link) && link.find('<') == std::string::npos &&
      link.find('>') == std::string::npos) {
    return std::string(cell);
  }
  return HtmlText(cell);
}

std::string ResultHeaderHtml(std::string_view title) {
  // Quotes are harmless between tags and the broadcast titles name the device in them.
  std::string out;
  for (const char ch : title) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (!IsControl(static_cast<unsigned char>(ch))) out += ch;
        break;
    }
  }
  // Only these exact upper-case escaped forms turn back into tags: "Delay<BR>(ms)" goes to
  // "Delay&lt;BR&gt;(ms)" and back again, while "<br>" stays escaped.
  out = ReplaceAll(std::move(out), "&lt;BR&gt;", "<BR>");
  out = ReplaceAll(std::move(out), "&lt;B&gt;", "<B>");
  return ReplaceAll(std::move(out), "&lt;/B&gt;", "</B>");
}

std::string CellBgColorAttribute(TResultTable& table, int row, int column) {
  const TResultColour colour =
      column == 0 ? TResultColour(kActiveBorderColour) : table.GetResultCellColour(row, column);
  if (!colour) return {};
  char text[24];
  // Masking to 24 bits keeps %06X at six digits, inside the buffer.
  std::snprintf(text, sizeof text, "BGCOLOR=\"#%06X\"", *colour & 0xFFFFFFu);
  return text;
}

std::string SafeFileNamePart(std::string_view text) {
  std::string safe = SafeFileName(text);
  // Each pass turns the first dot of a ".." into '_': "a...b" becomes "a_..b", then "a__.b".
  for (std::size_t at; (at = safe.find("..")) != std::string::npos;) safe[at] = '_';
  if (safe.empty()) safe = "_";
  return safe;
}

void ResetDifferentDriveMessage() {
  g_driveMessageShown = false;
}

}  // namespace corv
