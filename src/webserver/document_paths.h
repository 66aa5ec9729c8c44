#pragma once
// Which file of the web server's document folder a request path names, if any. Only
// regular files that really lie below the folder are served: the path is decoded once,
// and every form that could lead elsewhere (a ".." segment, encoded or not, a backslash,
// a NUL byte, a symbolic link pointing out of the folder) is refused. Names are matched
// without regard to letter case ("/mirrix.exe" is the file "Mirrix.Exe"); where two names
// differ only in case, the exact one wins, else the first in byte order.
//
// Pure functions; any thread may call.
#include <string>

namespace corv {

enum class TDocumentRefusal {
  None,           // served: RealPath names the file
  Malformed,      // not an origin path ("/..."), or a broken percent escape
  Forbidden,      // a ".." segment, a backslash or a NUL byte after decoding
  NotFound,       // no such file (or a component is no folder)
  OutsideFolder,  // the real path lies outside the folder (a symbolic link leads out)
  NotAFile,       // a folder or anything else that is no regular file
};

struct TDocumentPath {
  std::string RealPath;  // the resolved file when Refusal is None
  TDocumentRefusal Refusal = TDocumentRefusal::NotFound;
  bool Found() const { return Refusal == TDocumentRefusal::None; }
};

// documentDirRealPath: the folder's real path (as realpath() gives it, no trailing "/").
// requestPath: the request target as the client sent it ("/a%20b.htm?x=1"); the query
// and fragment are ignored. A path of slashes only ("/") names defaultDocument.
TDocumentPath ResolveDocumentPath(const std::string& documentDirRealPath, const std::string& requestPath,
                                  const std::string& defaultDocument);

// requestPath without its query ("?...") and fragment ("#..."), undecoded.
std::string RequestPathWithoutQuery(const std::string& requestPath);

// Decodes every "%HH" of text exactly once. False (out untouched) on a "%" not followed by
// two hexadecimal digits.
bool PercentDecodeOnce(const std::string& text, std::string& out);

}  // namespace corv
