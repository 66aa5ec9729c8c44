#pragma once
// A text file as the program writes it: opened by the shared file routines
// (file_routines.h), written line by line by its owner, closed at the end.
//
// Writes go straight to the file descriptor, unbuffered, so that a failure (a full
// disk) is seen at the line that met it. The first failure is kept: after it every
// further Write returns false without touching the file, so a file is never
// continued past a hole. Lines end with CR LF, as in all the program's files.
//
// One owner at a time; not shared between threads.
#include <string>
#include <string_view>

namespace corv {

class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;

  // Binds the file to path and creates it or empties it for writing. Returns 0 or the
  // errno of the failure (then the file is not open and Error() gives the same code).
  // A file that was open is closed first.
  int OpenForRewrite(const std::string& path);
  // Binds the file to path and opens it for writing at its end, creating it (empty)
  // when missing. Returns 0 or the errno of the failure, as OpenForRewrite.
  int OpenForAppend(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  // Writes all of text (partial writes and interruptions are continued). False when
  // the file is not open, an earlier write failed, or this one fails (Error() then
  // says why).
  bool Write(std::string_view text);
  // Writes line followed by CR LF, in one write.
  bool WriteLine(std::string_view line);
  // Closes the file; false when closing reported an error (which Error() then keeps,
  // unless an earlier failure is kept already). True when nothing was open.
  bool Close();

  // The errno of the first failure since the file was opened, 0 if none.
  int Error() const { return error_; }
  // The path the file was last bound to (also after a failed open).
  const std::string& Path() const { return path_; }

 private:
  int Open(const std::string& path, int flags);
  void Fail(int code) {
    if (error_ == 0) error_ = code;
  }

  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

}  // namespace corv
