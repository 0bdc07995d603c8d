/*
 * Turns a set of compiled files, looked up by name, back into readable text or into script
 * sources. TitleContext gathers script names, variable definitions, labels and source names from
 * the whole set once per call; ScriptPrinter then walks one script's decoded instructions, folding
 * known instruction patterns back into while, elif and '>' message lines and noting the first
 * reason the output would not compile to the same bytes. disassembleFile chooses a printer from
 * the file's name through compiledFileKind, disassembleAll runs it over the fixed files and then
 * every script, and disassembleToSources builds source files, failing on any script that would not
 * round-trip.
 */
#include "tools/disassembler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/command_catalogue.h"
#include "formats/expression_code.h"
#include "formats/hash.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/textconv.h"
#include "tools/compiled_files.h"
#include "tools/expr_compiler.h"
#include "tools/expr_printer.h"
#include "tools/message_catalogue.h"
#include "tools/script_compiler.h"
#include "tools/source_text.h"
#include "tools/title_config.h"

namespace {

// Returns nullptr when the name is absent, otherwise a pointer to the bytes held in the set itself
// rather than a copy.
const std::vector<uint8_t>* findFile(const CompiledFileSet& files, const char* name)
{
    auto it = files.find(name);
    return it == files.end() ? nullptr : &it->second;
}

// Eight upper-case hex digits behind "0x", so 255 prints as "0x000000FF"; the 10 characters and
// the terminator fit the 16-byte buffer.
std::string hex32(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Names, types and labels gathered from the other files of the set.
struct TitleContext {
    std::vector<ScriptListEntry> scripts;
    std::vector<VariableDefinition> variables;
    // Points into variables, so this is filled only after variables is complete; growing variables
    // afterwards would leave these pointers dangling.
    std::map<uint16_t, const VariableDefinition*> byNumber;
    // Names at one instruction are sorted during load, so the printed order does not follow the
    // label file's order.
    std::map<uint16_t, std::map<uint32_t, std::vector<std::string>>> labels;  // script -> instruction -> names
    std::map<uint16_t, std::string> symbols;                                  // source names (UTF-8)

    // Names the language reserves for other things: function names would not parse
    // as variables.
    static bool isSystemName(const std::string& n) { return n == "str" || n == "val" || n == "real" || n == "int"; }
    // Both lambdas capture this, so a TitleContext must stay where load ran; a copy would still
    // read the original's maps.
    VariableNaming naming;

    // The readers' error texts are discarded: a missing file or one that fails to read only leaves
    // its part of the context as the reader left it, and variables then fall back to default
    // names.
    void load(const CompiledFileSet& files)
    {
        std::string error;
        if (const auto* list = findFile(files, "mvt_list.mbn"))
            readScriptList(*list, scripts, error);
        if (const auto* vars = findFile(files, "mvv.mbn"))
            readVariableDefinitions(*vars, variables, error);
        for (const VariableDefinition& v : variables)
            byNumber.emplace(v.number, &v);
        if (const auto* mvl = findFile(files, "mvl.mbn")) {
            LabelTableView view;
            // Labels are grouped only when the whole table reads; the sort below then runs over
            // whatever was grouped.
            if (readLabelTable(*mvl, view, error))
                for (const LabelEntry& l : view.labels)
                    labels[l.script][l.instruction].push_back(l.name);
            for (auto& [script, at] : labels)
                for (auto& [pc, names] : at)
                    std::sort(names.begin(), names.end());
        }
        // A number with no definition gets ValueType::None, which the default naming receives as
        // its type.
        naming.type = [this](uint16_t n) {
            auto it = byNumber.find(n);
            return it == byNumber.end() ? ValueType::None : it->second->type;
        };
        if (const auto* sym = findFile(files, "mvsym.mbn")) {
            std::vector<VariableName> names;
            if (readVariableNames(*sym, names, error)) {
                // A name is used only when it can be written and no other variable has it.
                std::map<std::string, int> uses;
                for (const VariableName& n : names)
                    ++uses[n.name];
                for (const VariableName& n : names) {
                    std::string utf8;
                    // The number must also be defined in mvv, the name must pass as an identifier,
                    // a nonzero result from sjisToUtf8 drops it, and the converted name must not
                    // be one of the function words.
                    if (uses[n.name] == 1 && labelIsIdentifier(n.name) && byNumber.count(n.number) &&
                        sjisToUtf8(n.name, utf8) == 0 && !isSystemName(utf8))
                        symbols[n.number] = utf8;
                }
            }
        }
        // A kept source name wins; otherwise the default name is built from the number and the
        // type found above.
        naming.name = [this](uint16_t n) {
            auto it = symbols.find(n);
            return it != symbols.end() ? it->second : defaultVariableName(n, naming.type(n));
        };
    }

    // Linear search over the list in file order; the first entry with the number wins, and an
    // unlisted number gives an empty string, which callers print as no name.
    std::string scriptName(uint32_t number) const
    {
        for (const ScriptListEntry& e : scripts)
            if (e.number == number)
                return e.name;
        return "";
    }
};

// Any type that is not Integer or Real, None included, prints as "str".
const char* typeWord(ValueType t) { return t == ValueType::Integer ? "int" : t == ValueType::Real ? "real" : "str"; }

// One declaration line: optional scope word, kind when it is not 1, type word, name, dimensions,
// initial value when it is not the zero default, then "at" and the number so the variable keeps
// its slot.
std::string declaration(const VariableDefinition& v, const VariableNaming& naming)
{
    std::string out;
    // scopeScript prints "local" and scopeGlobalOther prints "keep"; any other scope gets no word.
    if (v.scope == scopeScript)
        out += "local ";
    else if (v.scope == scopeGlobalOther)
        out += "keep ";
    if (v.kind != 1)
        out += "kind " + std::to_string(v.kind) + " ";
    out += std::string(typeWord(v.type)) + " " + naming.name(v.number);
    if (!v.dims.empty()) {
        out += "[";
        for (size_t i = 0; i < v.dims.size(); ++i)
            out += (i ? ", " : "") + std::to_string(v.dims[i]);
        out += "]";
    }
    // A zero value is the default and is left out; signbit keeps -0.0, which compares equal to 0,
    // so it is still written out.
    if (v.type == ValueType::Integer && v.integer != 0)
        out += " = " + std::to_string(v.integer);
    else if (v.type == ValueType::Real && (v.real != 0 || std::signbit(v.real)))
        out += " = " + printRealLiteral(v.real);
    else if (v.type == ValueType::Text && !v.text.empty()) {
        // A text initial value is stored as encoded expression bytes, so it is decoded and printed
        // as an expression; a decode failure is written as a trailing comment with the reason.
        ExprPtr tree;
        std::string error;
        if (decodeExpression(v.text.data(), v.text.size(), tree, error) && tree)
            out += " = " + printExpression(*tree, naming);
        else
            out += "  // initial value unreadable: " + error;
    }
    out += " at " + std::to_string(v.number);
    return out;
}

// ---- scripts ----

struct ScriptPrinter {
    // Holds references to the view, the context and the options, so all three must outlive the
    // printer.
    ScriptPrinter(const ScriptFileView& v, const TitleContext& c, uint16_t n, const DisasmOptions& o)
        : view(v), ctx(c), scriptNumber(n), options(o) {}

    const ScriptFileView& view;
    const TitleContext& ctx;
    uint16_t scriptNumber;
    const DisasmOptions& options;
    std::string out;
    int indent = 1;  // statements stand one level in from their labels
    // Becomes false at the first problem and stays false; problem keeps only that first reason.
    bool recompilable = true;
    std::string problem;

    // Set at the start of run; stays null when the script has no labels, which hasLabels treats as
    // none anywhere.
    const std::map<uint32_t, std::vector<std::string>>* labelsHere = nullptr;

    void markBroken(const std::string& why)
    {
        if (recompilable)
            problem = why;
        recompilable = false;
    }

    // Indentation stops at the deepest nesting the runtime allows, so a hostile file
    // cannot make every line huge.
    std::string pad() const { return std::string(size_t(std::clamp(indent, 0, 64)) * 4, ' '); }

    // Appends one statement with, when comments are on, the instruction range and the source line
    // of the first instruction; first must index an existing instruction.
    void line(const std::string& text, size_t first, size_t last)
    {
        out += pad() + text;
        if (options.comments) {
            const Instruction& ins = view.instructions[first];
            out += "  // #" + std::to_string(first) + (last != first ? "-" + std::to_string(last) : "") + " line " +
                   std::to_string(ins.line);
        }
        out += '\n';
        if (options.bytes)
            for (size_t i = first; i <= last; ++i)
                recordListing(i);
    }

    // Raw listing of one instruction, each record with its fields; the slot decides whether length
    // is a jump target, a message position or the size of an expression.
    void recordListing(size_t i)
    {
        const Instruction& ins = view.instructions[i];
        out += pad() + "//   #" + std::to_string(i) + " slot " + std::to_string(ins.slot) + " info " + hex32(ins.info) + "\n";
        for (const ArgRecord& a : ins.args) {
            out += pad() + "//     id " + std::to_string(a.id) + " kind " + std::to_string(a.kind) + " op " +
                   std::to_string(a.op) + " length " + std::to_string(a.length) + " offset " + std::to_string(a.offset);
            const uint8_t* code = exprBytes(a);
            // These records carry no expression: their length field is the index of the
            // instruction to jump to.
            bool jumpTarget = (ins.slot == slotIf && a.id >= 1) || (ins.slot == slotElseIf && a.id == 1) ||
                              (ins.slot == slotLoop && a.id == 1);
            if (jumpTarget) {
                out += "  (jump target: instruction " + std::to_string(a.length) + ")\n";
            } else if (ins.slot == slotTextEnd) {
                // The position is packed from three fields: id low, kind shifted by 16, op shifted
                // by 24, so id 5, kind 0, op 1 gives 16777221.
                out += "  (message position " + std::to_string(uint32_t(a.id) | uint32_t(a.kind) << 16 | uint32_t(a.op) << 24) +
                       ", " + std::to_string(a.length) + ")\n";
            } else if (ins.slot == slotText) {
                // A text record's bytes are the message itself, printed as a literal; when they
                // lie outside the area nothing follows the fields.
                out += code ? "  " + printTextLiteral(std::string(reinterpret_cast<const char*>(code), a.length)) + "\n" : "\n";
            } else if (code) {
                out += "\n";
                std::string listing = listExpression(code, a.length);
                // Each line of the expression listing gets the current padding and a comment mark.
                size_t s = 0;
                while (s < listing.size()) {
                    size_t e = listing.find('\n', s);
                    out += pad() + "//       " + listing.substr(s, e - s) + "\n";
                    s = e + 1;
                }
            } else {
                out += "\n";
            }
        }
    }

    bool hasLabels(size_t i) const { return labelsHere && labelsHere->count(uint32_t(i)); }

    // Labels print one level out from the statements; a name that is not an identifier cannot be
    // written back as a label, so it appears as a comment and the script is marked broken.
    void printLabels(size_t i)
    {
        if (!hasLabels(i))
            return;
        for (const std::string& name : labelsHere->at(uint32_t(i))) {
            if (labelIsIdentifier(name)) {
                std::string utf8;
                sjisToUtf8(name, utf8);
                out += std::string(size_t(std::clamp(indent - 1, 0, 64)) * 4, ' ') + utf8 + ":\n";
            } else {
                out += pad() + "// label " + printTextLiteral(name) + " (not writable as a name)\n";
                markBroken("a label name that is not an identifier");
            }
        }
    }

    // Compares the length against the room left after the offset instead of adding the two, so
    // huge values cannot wrap: with 100 bytes, offset 90 and length 20 fail because 20 > 10.
    const uint8_t* exprBytes(const ArgRecord& a) const
    {
        if (a.offset > view.expressions.size() || a.length > view.expressions.size() - a.offset)
            return nullptr;
        return view.expressions.data() + a.offset;
    }

    // The decoded expression of a record, or nullptr (with the problem noted).
    ExprPtr decode(const ArgRecord& a)
    {
        const uint8_t* code = exprBytes(a);
        if (!code) {
            markBroken("an argument whose expression lies outside the expression area");
            return nullptr;
        }
        ExprPtr tree;
        std::string error;
        if (!decodeExpression(code, a.length, tree, error)) {
            markBroken("an expression that does not decode: " + error);
            return nullptr;
        }
        if (!tree)
            markBroken("an empty expression");
        restoreRealArithmetic(tree, a.kind, ctx.naming);
        return tree;
    }

    std::string expr(const ArgRecord& a)
    {
        ExprPtr tree = decode(a);
        return tree ? printExpression(*tree, ctx.naming) : "<?>";
    }

    // First record carrying the id, or nullptr when none does.
    const ArgRecord* argWithId(const Instruction& ins, uint16_t id) const
    {
        for (const ArgRecord& a : ins.args)
            if (a.id == id)
                return &a;
        return nullptr;
    }

    // A loop count of the integer -1 prints as a bare "loop".
    static bool isMinusOne(const Expr* e) { return e && e->node == ExprNode::Integer && e->integer == -1; }

    // while c  ==  LOOP -1; IF c == 0 [.., 0, +2]; LOOPBREAK; BLOCKEND
    const Expr* whileCondition(size_t i, ExprPtr& holder)
    {
        const auto& ins = view.instructions;
        if (i + 3 >= ins.size() || ins[i + 1].slot != slotIf || ins[i + 2].slot != slotLoopBreak ||
            ins[i + 3].slot != slotBlockEnd || !ins[i + 2].args.empty() || !ins[i + 3].args.empty() ||
            ins[i + 1].args.size() != 3 || hasLabels(i + 1) || hasLabels(i + 2) || hasLabels(i + 3))
            return nullptr;
        const Instruction& test = ins[i + 1];
        // The IF's record 1 length must be 0 and record 2 must point at i+3, the BLOCKEND; for a
        // LOOP at 10 that is 13.
        if (test.args[1].length != 0 || test.args[2].length != i + 3)
            return nullptr;
        const uint8_t* code = exprBytes(test.args[0]);
        std::string error;
        if (!code || !decodeExpression(code, test.args[0].length, holder, error) || !holder)
            return nullptr;
        const Expr& t = *holder;
        // The condition must be exactly "c == 0" with a literal 0 on the right; the printed while
        // condition is c alone.
        if (t.node != ExprNode::Binary || t.op != ExprOperator::Equal || t.right->node != ExprNode::Integer ||
            t.right->integer != 0)
            return nullptr;
        // A text-typed c rejects the pattern, so those instructions print as separate loop, if,
        // break and end lines.
        if (inferExpressionType(*t.left, ctx.naming) == ValueType::Text)
            return nullptr;
        // holder now owns the left subtree, and the returned pointer lives only as long as the
        // caller's holder.
        holder = std::move(holder->left);
        restoreRealArithmetic(holder, test.args[0].kind, ctx.naming);
        return holder.get();
    }

    // Prints the values passed to a call or a return; a record's id picks its slot group as (id -
    // intBase) / 16, where 0 is integer, 1 real and 2 text.
    std::string valueList(const Instruction& ins, size_t firstArg, uint16_t intBase)
    {
        std::string list;
        for (size_t k = firstArg; k < ins.args.size(); ++k) {
            const ArgRecord& a = ins.args[k];
            ExprPtr tree = decode(a);
            if (!tree)
                continue;
            // With intBase 1, id 17 gives group 1 (real) and id 33 group 2 (text); an id below the
            // base gives -1, which falls to Text and is marked broken.
            int group = a.id < intBase ? -1 : (a.id - intBase) / 16;
            ValueType wanted = group == 0 ? ValueType::Integer : group == 1 ? ValueType::Real : ValueType::Text;
            if (group < 0 || group > 2)
                markBroken("a passed value with an id outside the value slots");
            std::string text = printExpression(*tree, ctx.naming);
            ValueType t = inferExpressionType(*tree, ctx.naming);
            // A value whose inferred type differs from its slot is wrapped in int(...) or
            // real(...) so the compiler stores it the same way; a number in a text slot has no
            // such wrapper.
            if (wanted == ValueType::Integer && t != ValueType::Integer)
                text = "int(" + text + ")";
            else if (wanted == ValueType::Real && t != ValueType::Real)
                text = "real(" + text + ")";
            else if (wanted == ValueType::Text && t != ValueType::Text)
                markBroken("a number passed in a text slot");
            list += (list.empty() ? "" : ", ") + text;
        }
        return list;
    }

    // A literal text target prints as a label name; any computed target prints as a parenthesised
    // expression.
    std::string labelOperand(const ArgRecord& a)
    {
        ExprPtr tree = decode(a);
        if (!tree)
            return "<?>";
        if (tree->node == ExprNode::Text)
            return printLabelName(tree->text);
        return "(" + printExpression(*tree, ctx.naming) + ")";
    }

    // Message text: text (108) and text value (112) pieces up to a text end (81).
    std::vector<size_t> pending;

    // Starts from the quoted literal, strips the quotes, unescapes \" because '>' lines need no
    // quote escape, keeps other escapes as pairs and escapes braces, which mark values; a{b"c
    // becomes a\{b"c.
    static std::string messageEscape(std::string_view cp932)
    {
        std::string lit = printTextLiteral(cp932);  // "..." with \\ \" \n \t \xHH
        std::string body = lit.substr(1, lit.size() - 2);
        std::string out;
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '"') {
                out += '"';
                ++i;
            } else if (body[i] == '\\' && i + 1 < body.size()) {
                out += body.substr(i, 2);
                ++i;
            } else if (body[i] == '{' || body[i] == '}') {
                out += '\\';
                out += body[i];
            } else {
                out += body[i];
            }
        }
        return out;
    }

    // A text instruction must carry exactly one record, whose bytes are the raw text and not an
    // expression.
    std::string rawText(const Instruction& ins)
    {
        if (ins.args.size() != 1) {
            markBroken("a text instruction without exactly one record");
            return "";
        }
        const uint8_t* p = exprBytes(ins.args[0]);
        if (!p) {
            markBroken("message text outside the expression area");
            return "";
        }
        return std::string(reinterpret_cast<const char*>(p), ins.args[0].length);
    }

    // The pieces as '>' lines when the compiler would split them the same way.
    bool messageLines(std::vector<std::string>& lines)
    {
        lines.assign(1, "");
        bool previousText = false;
        for (size_t n = 0; n < pending.size(); ++n) {
            const Instruction& ins = view.instructions[pending[n]];
            if (ins.slot == slotText) {
                std::string t = rawText(ins);
                // Only later pieces can start a line, so a newline at the start of the first piece
                // stays as an escape in the first line.
                bool newLine = n > 0 && !t.empty() && t[0] == '\n';
                if (previousText && !newLine)
                    return false;  // two texts in one line would have been one
                if (newLine) {
                    lines.emplace_back();
                    t.erase(0, 1);
                }
                lines.back() += messageEscape(t);
                previousText = true;
            } else {
                if (ins.args.size() != 1)
                    return false;
                ExprPtr tree = decode(ins.args[0]);
                if (!tree)
                    return false;
                lines.back() += "{" + printExpression(*tree, ctx.naming) + "}";
                previousText = false;
            }
        }
        return true;
    }

    // With a text end and pieces that fit, prints '>' lines under one range comment; otherwise
    // each piece prints in plain form, value pieces through generic, followed by "textend" when
    // ended. pending is emptied either way.
    void flushPending(bool ended, size_t endIndex)
    {
        std::vector<std::string> lines;
        if (ended && !pending.empty() && messageLines(lines)) {
            if (options.comments)
                out += pad() + "// #" + std::to_string(pending.front()) + "-" + std::to_string(endIndex) + " line " +
                       std::to_string(view.instructions[pending.front()].line) + "\n";
            for (const std::string& l : lines)
                out += pad() + "> " + l + "\n";
            pending.clear();
            return;
        }
        for (size_t i : pending) {
            const Instruction& ins = view.instructions[i];
            if (ins.slot == slotText)
                line("text " + printTextLiteral(rawText(ins)), i, i);
            else
                generic(ins, i);
        }
        pending.clear();
        if (ended)
            line("textend", endIndex, endIndex);
    }

    void generic(const Instruction& ins, size_t i)
    {
        // The index falls back to 0 when the slot is out of range, so the table is not read past
        // its end before the check below.
        const CommandDeclaration& decl = commandCatalogue[ins.slot < commandSlotCount ? ins.slot : 0];
        if (ins.slot >= commandSlotCount) {
            line("// slot " + std::to_string(ins.slot) + " is beyond the command table", i, i);
            markBroken("an instruction with a slot beyond the table");
            return;
        }
        std::string text = decl.name;
        bool first = true;
        for (const ArgRecord& a : ins.args) {
            text += first ? " " : ", ";
            first = false;
            // An id past the command's argument list or with an empty name prints as argN? and
            // marks the script broken.
            const char* name = a.id < decl.arguments.size() ? decl.arguments[a.id].name : "";
            if (!name[0]) {
                text += "arg" + std::to_string(a.id) + "?";
                markBroken("an argument id the catalogue does not name");
                continue;
            }
            ExprPtr tree = decode(a);
            static const char* const ops[] = {"=", "+=", "-=", "*=", "/="};
            if (a.op > 4)
                markBroken("an argument operator above 4");
            // Operators 0 to 4 map to =, +=, -=, *=, /=; a higher one prints as "=" after marking
            // the script broken.
            text += std::string(name) + " " + ops[a.op <= 4 ? a.op : 0] + " " +
                    (tree ? printExpression(*tree, ctx.naming) : std::string("<?>"));
        }
        line(text, i, i);
    }

    // A LET holds the target as record 0, whose op picks one of nine operators, and the value as
    // record 1.
    void assignment(const Instruction& ins, size_t i)
    {
        static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
        if (ins.args.size() != 2 || ins.args[0].op > 8) {
            markBroken("an assignment without its two records");
            line("// assignment with a broken record", i, i);
            return;
        }
        line(expr(ins.args[0]) + " " + ops[ins.args[0].op] + " " + expr(ins.args[1]), i, i);
    }

    // Prints the whole script in order, keeping indent in step with the blocks and collecting
    // message pieces until their text end.
    void run()
    {
        const auto& ins = view.instructions;
        auto it = ctx.labels.find(scriptNumber);
        labelsHere = it == ctx.labels.end() ? nullptr : &it->second;
        size_t count = ins.size();
        // The implicit return at the end is not printed.
        if (count > 0 && ins[count - 1].slot == slotReturn && ins[count - 1].args.empty() && ins[count - 1].info == 0)
            --count;
        for (size_t i = 0; i < count; ++i) {
            const Instruction& in = ins[i];
            bool messagePart = in.slot == slotText || in.slot == slotTextValue;
            // A label on this instruction, or any instruction other than a message piece or text
            // end, ends the collected pieces without a text end, so they print in plain form.
            if (!pending.empty() && (hasLabels(i) || (!messagePart && in.slot != slotTextEnd)))
                flushPending(false, 0);
            printLabels(i);
            switch (in.slot) {
            case slotText:
            case slotTextValue:
                pending.push_back(i);
                break;
            case slotTextEnd:
                flushPending(true, i);
                break;
            case slotIf:
                if (in.args.size() != 3)
                    markBroken("an if without its three records");
                line("if " + (in.args.empty() ? std::string("<?>") : expr(in.args[0])), i, i);
                ++indent;
                break;
            case slotElse:
                // An ELSE followed directly by an unlabelled ELSEIF with records folds into one
                // elif line and consumes both instructions; else and elif print at the if's level.
                if (i + 1 < count && ins[i + 1].slot == slotElseIf && !hasLabels(i + 1) && !ins[i + 1].args.empty()) {
                    --indent;
                    line("elif " + expr(ins[i + 1].args[0]), i, i + 1);
                    ++indent;
                    ++i;
                } else {
                    --indent;
                    line("else", i, i);
                    ++indent;
                }
                break;
            // An ELSEIF reached here had no ELSE right before it, which the elif form cannot
            // express.
            case slotElseIf:
                markBroken("an elif without the else before it");
                --indent;
                line("elif " + (in.args.empty() ? std::string("<?>") : expr(in.args[0])), i, i);
                ++indent;
                break;
            case slotBlockEnd:
            case slotLoopEnd:
                --indent;
                line("end", i, i);
                break;
            // A recognised while consumes i..i+3, the loop's own ++i covering the last step;
            // otherwise record 0 is the loop count.
            case slotLoop: {
                ExprPtr holder;
                if (const Expr* cond = whileCondition(i, holder)) {
                    line("while " + printExpression(*cond, ctx.naming), i, i + 3);
                    i += 3;
                } else {
                    ExprPtr count = in.args.empty() ? nullptr : decode(in.args[0]);
                    line(isMinusOne(count.get()) ? "loop" : "loop " + (count ? printExpression(*count, ctx.naming) : "<?>"), i, i);
                }
                ++indent;
                break;
            }
            case slotLoopBreak:
            case slotLoopContinue:
            case slotBlockExit:
            case slotBlockRepeat: {
                const char* word = in.slot == slotLoopBreak      ? "break"
                                   : in.slot == slotLoopContinue ? "continue"
                                   : in.slot == slotBlockExit    ? "leave"
                                                                   : "retest";
                line(in.args.empty() ? word : std::string(word) + " " + expr(in.args[0]), i, i);
                break;
            }
            case slotJump:
                line("goto " + (in.args.empty() ? std::string("<?>") : labelOperand(in.args[0])), i, i);
                break;
            // The label must be the first record; the passed values follow from index 1 with
            // integer slots starting at id 1.
            case slotCall: {
                const ArgRecord* label = argWithId(in, 0);
                if (!label || &in.args[0] != label)
                    markBroken("a call whose first record is not its label");
                std::string values = valueList(in, 1, 1);
                line("call " + (label ? labelOperand(*label) : std::string("<?>")) + (values.empty() ? "" : "(" + values + ")"), i, i);
                break;
            }
            // Return values start at record 0 with integer slots from id 0.
            case slotReturn: {
                std::string values = valueList(in, 0, 0);
                line(values.empty() ? "return" : "return " + values, i, i);
                break;
            }
            case slotLet:
                assignment(in, i);
                break;
            default:
                generic(in, i);
                break;
            }
        }
        if (!pending.empty())
            flushPending(false, 0);
        // Labels that point at the dropped implicit return or one past the last instruction are
        // still printed, at the end.
        for (size_t i = count; i < ins.size() + 1; ++i)
            printLabels(i);
        // Every if and loop raises indent and every end lowers it, so any other final value means
        // unbalanced blocks.
        if (indent != 1)
            markBroken("blocks that do not close");
    }
};

// A read failure writes a comment, sets problem and returns false; otherwise declarations come
// first and the result is true even when the script would not recompile, which is reported through
// problem.
bool disassembleScript(uint32_t number, const std::vector<uint8_t>& bytes, const TitleContext& ctx, const DisasmOptions& options,
                       bool withGlobals, std::string& out, std::string* problem)
{
    ScriptFileView view;
    std::string error;
    if (!readScriptFile(bytes, options.key, view, error)) {
        out += "// script " + std::to_string(number) + ": " + error + "\n";
        if (problem)
            *problem = error;
        return false;
    }
    std::string name = ctx.scriptName(number);
    if (options.comments) {
        out += "// script " + std::to_string(number) + (name.empty() ? "" : " " + printTextLiteral(name)) + ": " +
               std::to_string(view.instructions.size()) + " instructions, " + std::to_string(view.expressions.size()) +
               " expression bytes\n";
    }
    // withGlobals adds every variable whose scope is not scopeScript; script variables appear only
    // in the script that owns them.
    for (const VariableDefinition& v : ctx.variables)
        if ((withGlobals && v.scope != scopeScript) || (v.scope == scopeScript && v.owner == number))
            out += declaration(v, ctx.naming) + "\n";
    ScriptPrinter printer{view, ctx, uint16_t(number), options};
    printer.run();
    out += printer.out;
    if (!printer.recompilable) {
        if (options.comments)
            out += "// note: this script does not compile back to the same bytes: " + printer.problem + "\n";
        if (problem)
            *problem = printer.problem;
    }
    return true;
}

// ---- the other files ----

std::string printLabels(const LabelTableView& view, const TitleContext& ctx, bool& ok)
{
    std::string out = "// label table: " + std::to_string(view.labels.size()) + " labels\n";
    for (size_t i = 0; i < view.labels.size(); ++i) {
        const LabelEntry& l = view.labels[i];
        LabelHash h = labelHash(l.name.data(), l.name.size());
        std::string script = ctx.scriptName(l.script);
        out += printTextLiteral(l.name) + "  script " + std::to_string(l.script) +
               (script.empty() ? "" : " " + printTextLiteral(script)) + "  instruction " + std::to_string(l.instruction) +
               "  block " + std::to_string(l.blockDepth) + "  loop " + std::to_string(l.loopDepth) + "  hash " +
               hex32(view.hashes[i]) + "  bucket " + std::to_string(h.bucket);
        if (h.hash != view.hashes[i]) {
            out += "  (stored hash differs from the name's " + hex32(h.hash) + ")";
            ok = false;
        }
        if (i > 0 && view.hashes[i] < view.hashes[i - 1]) {
            out += "  (not in hash order)";
            ok = false;
        }
        out += "\n";
    }
    // A bucket must point at or before the first label of its bucket.
    for (size_t k = 0; k < view.buckets.size(); ++k) {
        uint32_t start = view.buckets[k];
        size_t first = view.labels.size();
        for (size_t i = 0; i < view.labels.size(); ++i)
            if ((view.hashes[i] >> 24) == k) {
                first = i;
                break;
            }
        if (first < view.labels.size() && start > first) {
            out += "// bucket " + std::to_string(k) + " starts at " + std::to_string(start) + ", after its first label " +
                   std::to_string(first) + "\n";
            ok = false;
        }
    }
    return out;
}

// Arguments whose name, type and range are all empty are skipped; value types 0 to 2 get a word
// and others print as numbers.
std::string printCatalogue(const CommandCatalogueView& view)
{
    static const char* const types[] = {"int", "text", "raw"};
    std::string out = "// command catalogue: " + std::to_string(view.commands.size()) + " commands\n";
    for (size_t i = 0; i < view.commands.size(); ++i) {
        const CatalogueCommandView& c = view.commands[i];
        out += "slot " + std::to_string(i) + " " + cp932ForDisplay(c.name) + " (" + std::to_string(c.arguments.size()) +
               " arguments)\n";
        for (size_t k = 0; k < c.arguments.size(); ++k) {
            const CatalogueArgumentView& a = c.arguments[k];
            if (a.name.empty() && a.valueType == 0 && a.rangeCode == 0)
                continue;
            out += "    " + std::to_string(k) + " " + cp932ForDisplay(a.name) + " " +
                   (a.valueType < 3 ? types[a.valueType] : std::to_string(a.valueType).c_str()) +
                   (a.rangeCode ? " range " + std::to_string(a.rangeCode) : "") + "\n";
        }
    }
    out += "// C run-time error texts\n";
    for (size_t i = 0; i < view.errorTexts.size(); ++i)
        out += std::to_string(i) + " = " + cp932ForDisplay(view.errorTexts[i]) + "\n";
    // The table counts as identity only when every byte equals its own index.
    bool identity = true;
    for (size_t i = 0; i < view.tailTable.size(); ++i)
        identity = identity && view.tailTable[i] == i;
    out += std::string("// 256-byte table: ") + (identity ? "identity" : "custom") + "\n";
    return out;
}

}  // namespace

// Lowercases the name and drops any folder up to the last slash or backslash, so
// "Data\MVT00042.MBN" gives "script" and number 42.
std::string compiledFileKind(const std::string& rawName, uint32_t* scriptNumber)
{
    std::string name;
    for (char c : rawName)
        name += asciiLower(c);
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name == "mvc.mbn") return "mvc";
    if (name == "mve.mbn") return "mve";
    if (name == "mvcfg.mbn") return "mvcfg";
    if (name == "mvt.mbn") return "mvt";
    if (name == "mvt_list.mbn") return "mvt_list";
    if (name == "mvv.mbn") return "mvv";
    if (name == "mvl.mbn") return "mvl";
    if (name == "mvsym.mbn") return "mvsym";
    // The fixed names are tested first, so mvt_list.mbn, also 12 characters ending in .mbn, never
    // reaches this digit test; all five characters after "mvt" must be digits.
    if (name.size() == 12 && name.compare(0, 3, "mvt") == 0 && name.compare(8, 4, ".mbn") == 0) {
        uint32_t n = 0;
        for (size_t i = 3; i < 8; ++i) {
            if (name[i] < '0' || name[i] > '9')
                return "";
            n = n * 10 + uint32_t(name[i] - '0');
        }
        if (scriptNumber)
            *scriptNumber = n;
        return "script";
    }
    return "";
}

// The lookup uses the name exactly as given, while the kind comes from the lowercased name; the
// context is loaded anew on every call.
bool disassembleFile(const std::string& name, const CompiledFileSet& files, const DisasmOptions& options, std::string& out)
{
    auto it = files.find(name);
    if (it == files.end()) {
        out = name + ": not in the set";
        return false;
    }
    const std::vector<uint8_t>& bytes = it->second;
    TitleContext ctx;
    ctx.load(files);
    uint32_t number = 0;
    std::string kind = compiledFileKind(name, &number);
    std::string error;
    out.clear();
    if (kind == "script")
        return disassembleScript(number, bytes, ctx, options, false, out, nullptr);
    if (kind == "mvcfg") {
        TitleConfig config;
        if (!readConfiguration(bytes, config, error))
            return out = "mvcfg.mbn: " + error + "\n", false;
        out = "// mvcfg.mbn\n" + printTitleConfig(config);
        return true;
    }
    if (kind == "mve") {
        std::vector<CatalogueMessage> messages;
        if (!readMessageCatalogue(bytes, messages, error))
            return out = "mve.mbn: " + error + "\n", false;
        out = "// mve.mbn: " + std::to_string(messages.size()) + " messages\n" + printMessages(messages);
        return true;
    }
    if (kind == "mvc") {
        CommandCatalogueView view;
        if (!readCommandCatalogue(bytes, view, error))
            return out = "mvc.mbn: " + error + "\n", false;
        out = printCatalogue(view);
        return true;
    }
    if (kind == "mvt") {
        VariableTableSize size;
        if (!readVariableTableSize(bytes, size, error))
            return out = "mvt.mbn: " + error + "\n", false;
        // A version other than compiledFormatVersion is still printed but makes the call return
        // false.
        out = "// mvt.mbn\nversion " + std::to_string(size.version) + (size.version == compiledFormatVersion ? "" : " (the engine wants 554)") +
              "\nhighest variable " + std::to_string(size.highest) + "\nsecond count " + std::to_string(size.secondCount) + "\n";
        return size.version == compiledFormatVersion;
    }
    if (kind == "mvt_list") {
        std::vector<ScriptListEntry> entries;
        if (!readScriptList(bytes, entries, error))
            return out = "mvt_list.mbn: " + error + "\n", false;
        out = "// mvt_list.mbn: " + std::to_string(entries.size()) + " scripts\n";
        bool ok = true;
        for (const ScriptListEntry& e : entries) {
            out += std::to_string(e.number) + " " + printTextLiteral(e.name) + " value " + hex32(e.value);
            // Numbers must stay below the entry count: with 3 entries, 0 to 2 are accepted.
            if (e.number >= entries.size()) {
                out += "  (number beyond the count)";
                ok = false;
            }
            out += "\n";
        }
        return ok;
    }
    if (kind == "mvv") {
        std::vector<VariableDefinition> vars;
        if (!readVariableDefinitions(bytes, vars, error))
            return out = "mvv.mbn: " + error + "\n", false;
        out = "// mvv.mbn: " + std::to_string(vars.size()) + " variables\n";
        for (const VariableDefinition& v : vars) {
            out += declaration(v, ctx.naming);
            if (v.scope == scopeScript)
                out += "  // script " + std::to_string(v.owner);
            out += "\n";
        }
        return true;
    }
    if (kind == "mvsym") {
        std::vector<VariableName> names;
        if (!readVariableNames(bytes, names, error))
            return out = "mvsym.mbn: " + error + "\n", false;
        out = "// mvsym.mbn: " + std::to_string(names.size()) + " variable names\n";
        for (const VariableName& n : names)
            out += std::to_string(n.number) + " " + printTextLiteral(n.name) + "\n";
        return true;
    }
    if (kind == "mvl") {
        LabelTableView view;
        if (!readLabelTable(bytes, view, error))
            return out = "mvl.mbn: " + error + "\n", false;
        bool ok = true;
        out = printLabels(view, ctx, ok);
        return ok;
    }
    out = name + ": not a compiled title file\n";
    return false;
}

// Fixed files come first in a set order, then scripts in the set's own order; the call stands
// before && ok so every file is printed even after a failure.
bool disassembleAll(const CompiledFileSet& files, const DisasmOptions& options, std::string& out)
{
    static const char* const order[] = {"mvcfg.mbn", "mve.mbn", "mvc.mbn", "mvt.mbn", "mvt_list.mbn", "mvv.mbn", "mvl.mbn", "mvsym.mbn"};
    bool ok = true;
    out.clear();
    for (const char* name : order) {
        if (!files.count(name))
            continue;
        std::string text;
        ok = disassembleFile(name, files, options, text) && ok;
        out += text + "\n";
    }
    for (const auto& [name, bytes] : files) {
        if (compiledFileKind(name) != "script")
            continue;
        std::string text;
        ok = disassembleFile(name, files, options, text) && ok;
        out += text + "\n";
    }
    return ok;
}

// Produces title.cfg with "default-messages = no" appended, messages.txt, then one source per
// listed script in list order; any failure stops and clears nothing already added beyond the
// start.
bool disassembleToSources(const CompiledFileSet& files, const ScriptKey& key, std::vector<SourceFile>& sources, std::string& error)
{
    sources.clear();
    TitleContext ctx;
    ctx.load(files);
    std::string why;
    if (const auto* cfg = findFile(files, "mvcfg.mbn")) {
        TitleConfig config;
        if (!readConfiguration(*cfg, config, why))
            return error = "mvcfg.mbn: " + why, false;
        sources.push_back({"title.cfg", printTitleConfig(config) + "default-messages = no\n"});
    }
    if (const auto* mve = findFile(files, "mve.mbn")) {
        std::vector<CatalogueMessage> messages;
        if (!readMessageCatalogue(*mve, messages, why))
            return error = "mve.mbn: " + why, false;
        sources.push_back({"messages.txt", printMessages(messages)});
    }
    DisasmOptions options;
    options.key = key;
    // Comments are switched off so the text holds only what the compiler reads back.
    options.comments = false;
    for (size_t n = 0; n < ctx.scripts.size(); ++n) {
        const ScriptListEntry& entry = ctx.scripts[n];
        char name[16];
        // %05u pads the number, so 42 becomes mvt00042.mbn, the form compiledFileKind recognises.
        std::snprintf(name, sizeof name, "mvt%05u.mbn", entry.number);
        const auto* bytes = findFile(files, name);
        if (!bytes)
            return error = std::string(name) + " is missing", false;
        std::string text, problem;
        // Only the first listed script gets the global declarations; a script that decodes but
        // would not compile to the same bytes fails the whole run too.
        if (!disassembleScript(entry.number, *bytes, ctx, options, n == 0, text, &problem) || !problem.empty())
            return error = std::string(name) + ": " + problem, false;
        std::string path;
        if (sjisToUtf8(entry.name, path) != 0)
            return error = std::string(name) + ": its listed name has no UTF-8 form", false;
        // Backslashes become slashes, so "sub\a.txt" is stored as "sub/a.txt".
        std::replace(path.begin(), path.end(), '\\', '/');
        // An empty name, one starting with '/', or one containing ".." anywhere is refused.
        if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos)
            return error = std::string(name) + ": its listed name is not a relative path", false;
        sources.push_back({path, text});
    }
    return true;
}
