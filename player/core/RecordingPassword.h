// The recording password as the recorder stores it in a stream header: an
// encoded 16-bit value, 0 for none. The decoding is an affine map modulo
// 65536; the encoder (used by the sample-card generator) is its inverse.
#pragma once

#include <cstdint>

namespace tl {

// The password 1000-9999 of an encoded value; 0 when there is none or the
// value decodes outside that range.
int DecodeRecordingPassword(std::uint16_t encoded);
// The stored form of a password 1000-9999; 0 for any other value.
std::uint16_t EncodeRecordingPassword(int password);

}  // namespace tl
