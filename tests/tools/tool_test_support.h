// Helpers shared by the toolkit tests: compiling snippets in memory and showing byte
// code in a form a golden string can state exactly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/compiled_files.h"
#include "tools/diagnostics.h"
#include "tools/expr_compiler.h"
#include "tools/title_build.h"

// Byte code as "op len operand" groups: "B 0100 05 | H 0300 00e803 | + 0000". The op
// is the opcode byte as a character, len the u16 operand length as stored (two
// bytes, little-endian), operand the bytes in hex. Exact, one group per instruction.
std::string byteCodeText(const std::vector<uint8_t>& code);

// Expression snippets over four variables: a (int, 1000), r (real, 1001), s (str,
// 1002) and grid (int[3, 4], 1003). UTF-8 source.
struct SnippetResult {
    bool ok = false;
    CompiledExpr code;
    Diagnostics diag;
};
SnippetResult compileSnippet(const std::string& source, ExprWant want = ExprWant::Any, bool variableTarget = false);

// A whole title from script texts (paths "main.mvs", "b.mvs", ...) in memory.
struct BuildResult {
    bool ok = false;
    TitleOutput out;
    Diagnostics diag;
    const OutputFile* file(const std::string& name) const;  // "mvbin\\mvl.mbn"
};
BuildResult buildScripts(const std::vector<std::pair<std::string, std::string>>& scripts,
                         const std::string& config = "", const std::string& messages = "");

// The instructions of compiled script n, descrambled with the default key.
ScriptFileView scriptOf(const BuildResult& built, uint32_t n);

std::string hexOf(const std::vector<uint8_t>& bytes);
