#pragma once
// The pieces every web page of the results is built from: outside text made safe as
// page text, the relative links between the pages (results page, report, single-test
// pages) with their anchors, the background colour of a results cell, the cells of the
// results table as page markup, and a client's name made fit to start a file name.
//
// Outside text (station names learnt from DNS and NetBIOS, sequence files, the customer
// name, comments, results files loaded from disk) is always written as text: the only
// markup a data cell may carry is an anchor of the form MakeHtmlAnchor writes, with a
// relative link; anything else in a cell is shown as the characters it holds.
//
// Window thread only.
#include <string>
#include <string_view>

#include "common/dialogs.h"
#include "results/result_table.h"

namespace corv {

// text as page text: & < > " ' written as character references, control characters
// dropped; UTF-8 passes through.
std::string HtmlText(std::string_view text);

// The link from the page fromFile to the file toFile, relative to fromFile's folder
// ("../" for each folder to climb, then the rest of toFile's path), with "/" between
// folders ("\" in a name counts as "/"). Names are compared as they are: file names are
// case-sensitive. Characters that would end or change the link inside a double-quoted
// attribute or a URL (blank, '"', '%', '#', '?', '&', '<', '>', control characters) are
// percent-encoded. Two names on different drives ("C:..." and "D:...") have no link:
// empty, and the first time in a run a message says so through dialogs.
std::string MakeRelativeLink(const std::string& fromFile, const std::string& toFile, Dialogs& dialogs);
// The anchor <A HREF="link">text</A>; text is plain text (escaped here).
std::string MakeHtmlAnchor(const std::string& fromFile, const std::string& toFile, const std::string& text,
                           Dialogs& dialogs);
// A relative path (a picture's file name) as a link: percent-encoded as MakeRelativeLink
// does.
std::string EncodeLinkPath(std::string_view path);
// A link as MakeRelativeLink writes it, percent-decoded back to the file's relative path.
std::string DecodeRelativeLink(std::string_view link);
// Whether a link is relative (no scheme, no leading "/", no backslash, no control
// character): one that may stay a link in a page.
bool IsRelativeLink(std::string_view link);

// The anchor of a cell, when the cell is exactly one anchor as MakeHtmlAnchor writes it
// (<A HREF="link">text</A>, the text without "<"); link and text are filled. A cell can
// be one without its link being relative: see ResultCellHtml.
bool ParseHtmlAnchor(std::string_view cell, std::string& link, std::string& text);

// A data cell of the results table as page markup: an anchor with a relative link stays
// an anchor, anything else is text.
std::string ResultCellHtml(std::string_view cell);
// A column title of the header row as page markup: the titles' own line breaks and bold
// tags stay, everything else is text.
std::string ResultHeaderHtml(std::string_view title);

// The background-colour attribute of a results cell, BGCOLOR="#RRGGBB" (upper-case hex):
// column 0 takes the frame colour kActiveBorderColour, the others GetResultCellColour
// (which may add the failure marks to column 10); empty when the cell has no colour.
inline constexpr uint32_t kActiveBorderColour = 0xB4B4B4;
std::string CellBgColorAttribute(TResultTable& table, int row, int column);

// A client's name as the start of a file name in the page's folder: no folder parts, no
// "..", no control characters, never empty.
std::string SafeFileNamePart(std::string_view text);

// A new run: the different-drive message of MakeRelativeLink is due again.
void ResetDifferentDriveMessage();

}  // namespace corv
