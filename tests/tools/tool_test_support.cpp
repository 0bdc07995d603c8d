/*
 * Builds test inputs and readable outputs for the toolkit tests. compileSnippet lexes and parses
 * one source line, then compiles it against a fixed lookup of four variables. buildScripts puts
 * config, message and script texts into in-memory title sources and runs the whole title build.
 * scriptOf takes a build result, finds a script file by its generated name and reads it back with
 * the default key. byteCodeText walks compiled bytes as opcode, stored two-byte length and
 * operand, so a golden string can pin the exact output.
 */
#include "tests/tools/tool_test_support.h"

#include <cstdio>

#include "formats/script_file_layout.h"
#include "tools/compiled_files.h"
#include "tools/script_lexer.h"
#include "tools/token_cursor.h"

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

std::string byteCodeText(const std::vector<uint8_t>& code)
{
    std::string out;
    size_t pos = 0;
    // Each pass reads one 3-byte header and then its operand. For example, bytes 'B' 01 00 05 give
    // n = 1 and the group "B 0100 05", and pos advances by 4. A short header or a short operand
    // ends the text with a marker instead of reading past the end.
    while (pos < code.size()) {
        if (!out.empty())
            out += " | ";
        // This size check comes before readLe16, so the two length bytes at pos+1 and pos+2 always
        // exist.
        if (code.size() - pos < 3)
            return out + "<truncated>";
        size_t n = readLe16(&code[pos + 1]);
        out += char(code[pos]);
        out += " " + hexOf({code.begin() + long(pos) + 1, code.begin() + long(pos) + 3});
        if (code.size() - pos - 3 < n)
            return out + " <operand past end>";
        if (n)
            out += " " + hexOf({code.begin() + long(pos) + 3, code.begin() + long(pos + 3 + n)});
        pos += 3 + n;
    }
    return out;
}

SnippetResult compileSnippet(const std::string& source, ExprWant want, bool variableTarget)
{
    // These are static so the capture-free lambda below can hand out addresses that stay valid
    // after this function returns.
    static const VariableInfo a{1000, ValueType::Integer, 0}, r{1001, ValueType::Real, 0}, s{1002, ValueType::Text, 0},
        grid{1003, ValueType::Integer, 2};
    SnippetResult result;
    std::vector<Token> tokens;
    lexLine(source, 1, "snippet", result.diag, tokens);
    TokenCursor cursor(tokens, "snippet", result.diag);
    ExprPtr e = parseExpression(cursor);
    // A parse failure has already left its own diagnostic, so only leftover tokens after a
    // complete expression get the extra error. In both cases ok stays false.
    if (!e || !cursor.atEnd()) {
        if (e)
            result.diag.error("snippet", cursor.peek().pos, "trailing tokens");
        return result;
    }
    ExprEnv env{"snippet", &result.diag, [](std::string_view name) -> const VariableInfo* {
                    if (name == "a") return &a;
                    if (name == "r") return &r;
                    if (name == "s") return &s;
                    if (name == "grid") return &grid;
                    return nullptr;
                }};
    ExprOptions options;
    options.want = want;
    options.variableTarget = variableTarget;
    // ok also needs a diagnostics object with no failure, so an error reported while lexing fails
    // the snippet even if compileExpression succeeds.
    result.ok = compileExpression(*e, options, env, result.code) && !result.diag.failed();
    return result;
}

const OutputFile* BuildResult::file(const std::string& name) const
{
    for (const OutputFile& f : out.files)
        if (f.name == name)
            return &f;
    return nullptr;
}

BuildResult buildScripts(const std::vector<std::pair<std::string, std::string>>& scripts, const std::string& config,
                         const std::string& messages)
{
    BuildResult result;
    TitleSources sources;
    // An empty config string skips parsing altogether. An empty messages string leaves
    // messagesPath unset, so the build sees no messages file.
    if (!config.empty())
        parseTitleConfig(config, "title.cfg", sources.config, result.diag);
    if (!messages.empty()) {
        sources.messagesPath = "messages.txt";
        sources.messagesText = messages;
    }
    for (const auto& [path, text] : scripts)
        sources.scripts.push_back({path, text});
    result.ok = compileTitle(sources, defaultScriptKey, result.out, result.diag) && !result.diag.failed();
    return result;
}

ScriptFileView scriptOf(const BuildResult& built, uint32_t n)
{
    char name[32];
    scriptFileName(name, sizeof name, n);
    ScriptFileView view;
    std::string error;
    // A missing file returns a default view. Read failures are not reported, and the view can be
    // partly filled: expressions are copied before the argument-area check.
    if (const OutputFile* f = built.file(name))
        readScriptFile(f->bytes, defaultScriptKey, view, error);
    return view;
}
