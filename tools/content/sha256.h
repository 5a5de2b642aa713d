#pragma once
// SHA-256 of a byte string, as lower-case hex: the fingerprint `check`
// keeps per generated file (the same text sha256sum prints).

#include <string>

namespace content
{

std::string Sha256Hex(const std::string& bytes);

} // namespace content
