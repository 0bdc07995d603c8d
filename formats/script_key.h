// The 4-byte script key: byte k of a compiled script's scrambled areas is XORed with
// key[k mod 4]. The default is written down in docs/formats.md; a title may replace
// it (movane.ini [format] script-key, or --script-key), and the toolkit takes the
// same default from here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using ScriptKey = std::array<uint8_t, 4>;

constexpr ScriptKey defaultScriptKey = {0x6D, 0x76, 0xA3, 0x1C};

// Parses eight hex digits, byte 0 first ("6d76a31c"). 0, or -1 when malformed.
int parseScriptKey(std::string_view hex, ScriptKey& key);

// XORs bytes in place; offset is the position of data[0] within the area.
void applyScriptKey(const ScriptKey& key, uint8_t* data, size_t size, size_t offset = 0);
