#pragma once
// A text of fixed capacity in bytes, built without allocating: the frame decoders run on
// the capture thread and build their names and error texts here. Appending beyond the
// capacity cuts the text (never inside a UTF-8 sequence).
//
// Thread safety: one object belongs to one thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corv {

template <std::size_t N>
class TFixedText {
 public:
  void Clear() { size_ = 0; }
  std::string_view View() const { return {chars_.data(), size_}; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  static constexpr std::size_t Capacity() { return N; }

  // Appends as much of text as fits; text is taken as UTF-8 and only cut between
  // characters.
  void Append(std::string_view text) {
    std::size_t n = text.size();
    if (n > N - size_) {
      n = N - size_;
      while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    }
    for (std::size_t i = 0; i < n; ++i) chars_[size_ + i] = text[i];
    size_ += n;
  }
  void Append(char c) {
    if (size_ < N) chars_[size_++] = c;
  }
  // One byte of single-byte Western text (Latin-1) as one UTF-8 character.
  void AppendLatin1(uint8_t b) {
    if (b < 0x80) {
      Append(static_cast<char>(b));
    } else if (N - size_ >= 2) {
      chars_[size_++] = static_cast<char>(0xC0 | (b >> 6));
      chars_[size_++] = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  void AppendDecimal(uint32_t v) {
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) Append(digits[--n]);
  }
  // v as exactly count upper-case hex digits (the lowest count nibbles).
  void AppendHex(uint32_t v, int count) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = count - 1; i >= 0; --i) Append(kHex[(v >> (4 * i)) & 0xF]);
  }

 private:
  std::array<char, N> chars_{};
  std::size_t size_ = 0;
};

}  // namespace corv
