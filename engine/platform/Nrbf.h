// The MS-NRBF stream whose root object is one string ([MS-NRBF] 2.6.1 SerializedStreamHeader,
// 2.5.7 BinaryObjectString, 2.6.3 MessageEnd), as .NET's BinaryFormatter writes it for a
// string. Only this one shape is read or written; anything else is an NrbfError.
//
// Layout: 00 | root id 1 | header id -1 | major 1 | minor 0 | 06 | object id 1 |
//         7-bit length n | n bytes | 0B        (int32 fields little-endian)
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rebound::nrbf {

struct NrbfError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The 7-bit variable-length integer of [MS-NRBF] 2.1.1.6 (LengthPrefixedString): seven bits per
// byte, lowest first, high bit set on every byte but the last; 1 to 5 bytes.
std::string EncodeLength(size_t length);

// Throws NrbfError when the text is longer than 2^31 - 1 bytes.
std::string WriteStringStream(std::string_view text);

// Reads the one stream at the start of `bytes`, up to its MessageEnd; anything after that is
// not read. Every length is checked against the input before anything is allocated. The error
// names the offset.
std::string ReadStringStream(std::string_view bytes);

}  // namespace rebound::nrbf
