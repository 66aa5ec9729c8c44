#pragma once
// Base64 (RFC 4648, with padding, no line breaks) through OpenSSL: the protected settings
// values and the mail's attachments and encoded words.
//
// Any thread.
#include <string>
#include <string_view>
#include <vector>

namespace corv {

std::string Base64Encode(std::string_view data);
// False for a text that is no base64 of whole 4-character groups.
bool Base64Decode(std::string_view text, std::vector<unsigned char>& out);

}  // namespace corv
