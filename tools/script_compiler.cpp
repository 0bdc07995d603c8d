/*
 * Turns parsed script statements into a compiled title: numbered variable definitions, one label
 * table for the whole title, and for each script a list of instructions whose arguments point into
 * that script's expression byte pool. TitleCompiler::run first numbers every declared variable and
 * fills the global and per-script symbol maps, then collects labels from all scripts, and only
 * then compiles the scripts in order, since statement compilation looks names up in both tables.
 * Block statements emit instructions whose jump targets start at 0 and are patched once the
 * matching elif, else or end is reached, using a stack of open blocks for each script. Errors go
 * to the shared Diagnostics and compilation carries on, so one run reports many problems.
 */
#include "tools/script_compiler.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "formats/command_catalogue.h"
#include "formats/expression_code.h"
#include "formats/script_file_layout.h"
#include "tools/system_variables.h"

namespace {

// Upper bound on the product of an array's dimension sizes, checked in defineVariable.
constexpr uint64_t maxElements = 4000000;
// Highest number an automatically numbered variable may get, matching the uint16_t the numbers are
// stored in.
constexpr uint32_t maxVariableNumber = 65535;

using SymbolMap = std::unordered_map<std::string, VariableInfo>;

// Where a label was first defined. It is used in duplicate messages and by label() to tell the
// first definition from later ones.
struct LabelSite {
    uint16_t script;
    SourcePos pos;
};

// Commands the statements stand for: the generic form is refused so that the block
// structure the compiler checks cannot be bypassed.
struct StatementSlot {
    uint8_t slot;
    const char* statement;
};
// A command whose slot appears here is refused with the statement to write instead. 'end' is
// listed for both the block-end and loop-end slots, and command() reports the first match.
constexpr StatementSlot statementSlots[] = {
    {slotElseIf, "elif"}, {slotJump, "goto"}, {slotCall, "call"}, {slotIf, "if"},
    {slotElse, "else"}, {slotBlockExit, "leave"}, {slotBlockRepeat, "retest"},
    {slotBlockEnd, "end"}, {slotLet, "an assignment (name = value)"}, {slotLoop, "loop"},
    {slotLoopBreak, "break"}, {slotLoopContinue, "continue"}, {slotLoopEnd, "end"},
    {slotReturn, "return"},
};

// Depth-first search for the first variable node that is not a system variable, visiting indices,
// then the left operand, then the right. initialValue uses it to refuse title variables in a
// string's initial value.
const Expr* firstTitleVariable(const Expr& e)
{
    if (e.node == ExprNode::Variable && !e.system)
        return &e;
    for (const ExprPtr& i : e.indices)
        if (const Expr* v = firstTitleVariable(*i))
            return v;
    if (e.left)
        if (const Expr* v = firstTitleVariable(*e.left))
            return v;
    if (e.right)
        if (const Expr* v = firstTitleVariable(*e.right))
            return v;
    return nullptr;
}

// A constant level for break, continue, leave and retest; -1 when not constant.
int64_t constantLevel(const Expr* e)
{
    // No level written means one level, the innermost block.
    if (!e)
        return 1;
    ConstantValue v;
    // A level that is not constant or not an integer yields -1, which levelStatement lets through
    // unchecked.
    if (!evaluateConstant(*e, v) || v.type != ValueType::Integer)
        return -1;
    return v.integer;
}

struct TitleCompiler {
    std::vector<ScriptSource>& sources;
    CompiledTitle& title;
    Diagnostics& diag;
    SymbolMap globals;
    std::vector<SymbolMap> locals;
    std::map<std::string, LabelSite> labels;  // by CP932 name

    bool run()
    {
        // One symbol map and one compiled script per source, indexed alike, so script number n is
        // sources[n].
        locals.resize(sources.size());
        title.scripts.resize(sources.size());
        // Order matters: compileScript looks variables up in globals and locals and checks goto,
        // call and task labels against labels, so both tables must be complete before any script
        // is compiled.
        declareVariables();
        collectLabels();
        for (size_t n = 0; n < sources.size(); ++n)
            compileScript(n);
        // Checked only when at least one source exists; the error is filed under the first
        // source's path.
        if (labels.find("SYSTEM_START") == labels.end() && !sources.empty())
            diag.error(sources[0].path, {}, "no label SYSTEM_START: the title starts there, in task SYSTEM");
        return !diag.failed();
    }

    // ---- variables ----

    struct PendingDeclaration {
        size_t script;
        const Stmt* stmt;
    };

    void declareVariables()
    {
        // Every declaration of every script, script by script in source order. The later passes
        // walk this same list, so automatic numbering follows that order.
        std::vector<PendingDeclaration> pending;
        std::map<std::string, std::pair<size_t, SourcePos>> globalSites;
        for (size_t n = 0; n < sources.size(); ++n)
            for (const Stmt& s : sources[n].statements)
                if (s.kind == StmtKind::Declaration)
                    pending.push_back({n, &s});
        // Globals first, so a local that reuses a global's name is found in any order.
        for (const PendingDeclaration& p : pending) {
            const Declaration& d = p.stmt->decl;
            if (d.scope == scopeScript)
                continue;
            // Scopes 1 and 3 share one namespace. The first declaration keeps the entry, and a
            // later duplicate is reported with the first one's path and line.
            auto [it, fresh] = globalSites.emplace(d.name, std::make_pair(p.script, p.stmt->pos));
            if (!fresh)
                diag.error(sources[p.script].path, p.stmt->pos,
                           "variable '" + d.name + "' is already declared at " + sources[it->second.first].path + ":" +
                               std::to_string(it->second.second.line));
        }
        // Locals are checked per script, so two scripts may each have a local of the same name. A
        // local may never share a global's name, whichever script declares it.
        std::vector<std::map<std::string, SourcePos>> localSites(sources.size());
        for (const PendingDeclaration& p : pending) {
            const Declaration& d = p.stmt->decl;
            if (d.scope != scopeScript)
                continue;
            const std::string& file = sources[p.script].path;
            if (auto g = globalSites.find(d.name); g != globalSites.end())
                diag.error(file, p.stmt->pos,
                           "local variable '" + d.name + "' has the name of the global declared at " +
                               sources[g->second.first].path + ":" + std::to_string(g->second.second.line));
            else if (auto [it, fresh] = localSites[p.script].emplace(d.name, p.stmt->pos); !fresh)
                diag.error(file, p.stmt->pos,
                           "variable '" + d.name + "' is already declared at line " + std::to_string(it->second.line));
        }
        // Numbers: fixed ones first, then the others in order of appearance.
        std::set<uint32_t> taken;
        // Fixed numbers are reserved before any automatic numbering, so an 'at N' further down the
        // sources still keeps N away from earlier unnumbered variables. A repeated N is reported,
        // yet both declarations are still defined below.
        for (const PendingDeclaration& p : pending) {
            int64_t fixed = p.stmt->decl.fixedNumber;
            if (fixed >= 0 && !taken.insert(uint32_t(fixed)).second)
                diag.error(sources[p.script].path, p.stmt->pos, "variable number " + std::to_string(fixed) + " is given twice");
        }
        // Automatic numbers start at firstUserVariable and skip reserved ones. If
        // firstUserVariable and the number after it are both taken by 'at', the first unnumbered
        // declaration gets firstUserVariable + 2.
        uint32_t next = firstUserVariable;
        for (const PendingDeclaration& p : pending) {
            const Declaration& d = p.stmt->decl;
            uint32_t number;
            if (d.fixedNumber >= 0) {
                number = uint32_t(d.fixedNumber);
            } else {
                while (taken.count(next))
                    ++next;
                number = next++;
                // Only automatic numbers are checked against the limit. A declaration past it is
                // left undefined, and since next keeps growing, every later unnumbered declaration
                // is reported as well.
                if (number > maxVariableNumber) {
                    diag.error(sources[p.script].path, p.stmt->pos, "too many variables (numbers end at 65535)");
                    continue;
                }
            }
            // Duplicate names reach defineVariable too; its emplace into the symbol maps keeps the
            // first entry, so references resolve to the first declaration.
            defineVariable(p.script, *p.stmt, uint16_t(number));
        }
        // Definitions go out in number order, so where a declaration stands in the
        // sources does not change the file.
        std::sort(title.variables.begin(), title.variables.end(),
                  [](const VariableDefinition& a, const VariableDefinition& b) { return a.number < b.number; });
        // Counts only the definitions that compiled without error.
        if (title.variables.size() > 65535)
            diag.error(sources.empty() ? "" : sources[0].path, {}, "too many variable definitions (at most 65535)");
    }

    void defineVariable(size_t script, const Stmt& s, uint16_t number)
    {
        const Declaration& d = s.decl;
        const std::string& file = sources[script].path;
        VariableDefinition v;
        v.name = d.name;
        v.number = number;
        v.type = d.type;
        v.scope = d.scope;
        v.kind = d.kind;
        // owner is the script index for script-local variables and 0 for all others.
        v.owner = d.scope == scopeScript ? uint16_t(script) : 0;
        bool ok = true;
        if (d.dims.size() > maxDimensions) {
            diag.error(file, s.pos, "a variable has at most 8 dimensions");
            ok = false;
        }
        // Running product of the dimension sizes, checked before each multiply. Example:
        // [2000][3000]: 2000 passes, then 2000 × 3000 = 6000000 exceeds 4000000, so the second
        // size is refused and elements is clamped to the maximum, which makes any later size above
        // 1 fail too.
        uint64_t elements = 1;
        for (const ExprPtr& size : d.dims) {
            ConstantValue c;
            if (!evaluateConstant(*size, c) || c.type != ValueType::Integer || c.integer < 1) {
                diag.error(file, size->pos, "a dimension size must be a constant integer of at least 1");
                ok = false;
                continue;
            }
            // Checking the size alone first keeps the product within 64 bits, since both factors
            // are then at most 4000000.
            if (uint64_t(c.integer) > maxElements || elements * uint64_t(c.integer) > maxElements) {
                diag.error(file, size->pos, "an array holds at most 4000000 elements");
                ok = false;
                elements = maxElements;
                continue;
            }
            elements *= uint64_t(c.integer);
            // Only valid sizes are recorded, so after an error v.dims can hold fewer entries than
            // were written.
            v.dims.push_back(uint32_t(c.integer));
        }
        // The initial value is still checked after a dimension error, and its result is folded
        // into ok.
        if (d.value)
            ok = initialValue(file, d, v) && ok;
        // The symbol entry is made even when ok is false, so later uses of the name still resolve.
        // Only the definition list leaves the variable out.
        VariableInfo info{number, d.type, uint8_t(v.dims.size())};
        if (d.scope == scopeScript)
            locals[script].emplace(d.name, info);
        else
            globals.emplace(d.name, info);
        // highestVariable also counts variables whose definition failed.
        if (number > title.highestVariable)
            title.highestVariable = number;
        if (ok)
            title.variables.push_back(std::move(v));
    }

    bool initialValue(const std::string& file, const Declaration& d, VariableDefinition& v)
    {
        if (d.type == ValueType::Text) {
            // Title variables are refused here, with their own message, before compiling with an
            // environment whose lookup is null.
            if (const Expr* user = firstTitleVariable(*d.value)) {
                diag.error(file, user->pos,
                           "a string's initial value may use system variables but not the title's variables");
                return false;
            }
            ExprEnv env{file, &diag, nullptr};
            ExprOptions options;
            options.want = ExprWant::Text;
            // A string's initial value is kept as compiled expression code computed with integer
            // arithmetic only, and its code must fit a 16-bit length.
            options.integerArithmeticOnly = true;
            CompiledExpr ce;
            if (!compileExpression(*d.value, options, env, ce))
                return false;
            if (ce.code.size() > 0xFFFF) {
                diag.error(file, d.value->pos, "this initial value is too long");
                return false;
            }
            v.text = std::move(ce.code);
            return true;
        }
        // Numeric initial values are folded to a constant at compile time.
        ConstantValue c;
        if (!evaluateConstant(*d.value, c)) {
            diag.error(file, d.value->pos, "the initial value of a number must be a constant");
            return false;
        }
        if (d.type == ValueType::Integer) {
            if (c.type != ValueType::Integer) {
                diag.error(file, d.value->pos, "an int variable needs an integer initial value");
                return false;
            }
            v.integer = c.integer;
        } else {
            // A real variable also accepts an integer constant, converted: 'real r = 3' stores
            // 3.0.
            v.real = c.type == ValueType::Real ? c.real : double(c.integer);
        }
        return true;
    }

    // ---- labels ----

    void collectLabels()
    {
        // Labels are keyed by their CP932 bytes across all scripts, so a name is unique in the
        // whole title. A label of bad length or a duplicate gets an error, and the first
        // definition stays in the map.
        for (size_t n = 0; n < sources.size(); ++n) {
            for (const Stmt& s : sources[n].statements) {
                if (s.kind != StmtKind::Label)
                    continue;
                if (s.nameBytes.empty() || s.nameBytes.size() > 255) {
                    diag.error(sources[n].path, s.pos, "a label name has 1 to 255 bytes");
                    continue;
                }
                auto [it, fresh] = labels.emplace(s.nameBytes, LabelSite{uint16_t(n), s.pos});
                if (!fresh)
                    diag.error(sources[n].path, s.pos,
                               "label '" + s.name + "' is already defined at " + sources[it->second.script].path + ":" +
                                   std::to_string(it->second.pos.line));
            }
        }
    }

    // ---- statements ----

    struct OpenBlock {
        StmtKind kind;     // If, Loop or While
        SourcePos pos;
        size_t opener;     // the IF or LOOP instruction
        size_t lastFalse;  // IF or ELSEIF whose false-branch target is not written yet; npos when none
        bool sawElse = false;
    };

    struct ScriptState {
        size_t index;
        const ScriptSource* source;
        CompiledScript* out;
        std::vector<OpenBlock> blocks;
        // openIfs counts only if blocks, while openLoops counts both loop and while blocks; blocks
        // holds all of them, innermost last.
        int openIfs = 0;
        int openLoops = 0;
        // Number of messages ended so far in this script; textEnd numbers them from 1.
        uint32_t messages = 0;
        ExprEnv env;
    };

    void compileScript(size_t n)
    {
        const ScriptSource& src = sources[n];
        CompiledScript& out = title.scripts[n];
        out.number = uint16_t(n);
        out.listName = src.nameBytes;
        out.listValue = src.checksum;
        ScriptState st{n, &src, &out, {}, 0, 0, 0, {}};
        st.env.file = src.path;
        st.env.diag = &diag;
        // Names resolve to this script's locals first, then to the globals.
        st.env.lookup = [this, n](std::string_view name) -> const VariableInfo* {
            std::string key(name);
            if (auto it = locals[n].find(key); it != locals[n].end())
                return &it->second;
            if (auto it = globals.find(key); it != globals.end())
                return &it->second;
            return nullptr;
        };
        auto& stmts = sources[n].statements;
        for (size_t i = 0; i < stmts.size(); ++i) {
            statement(st, stmts[i]);
            // A message ends with a TEXTEND unless the next statement is a message line marked as
            // continuing it. For example, three '>' lines where the second and third continue give
            // one TEXTEND, after the third.
            if (stmts[i].kind == StmtKind::Message &&
                !(i + 1 < stmts.size() && stmts[i + 1].kind == StmtKind::Message && stmts[i + 1].continuesMessage))
                textEnd(st, stmts[i].pos.line);
        }
        // Blocks still open at the end of the script are reported innermost first.
        for (auto it = st.blocks.rbegin(); it != st.blocks.rend(); ++it)
            diag.error(src.path, it->pos,
                       std::string("this '") + (it->kind == StmtKind::If ? "if" : it->kind == StmtKind::Loop ? "loop" : "while") +
                           "' has no 'end'");
        // Every script gets a final RETURN carrying its last line number (at least 1), so each
        // instruction list ends with a RETURN.
        emit(st, slotReturn, uint32_t(std::max(src.lineCount, 1)), {});
        if (out.instructions.size() > 0x3FFFFFFF || out.expressions.size() > 0xFFFFFFF0u)
            diag.error(src.path, {}, "this script is too large");
    }

    // Appends an instruction and returns its index, which block statements keep so they can patch
    // jump targets later.
    size_t emit(ScriptState& st, uint8_t slotNumber, uint32_t line, std::vector<ArgRecord> args, uint16_t info = 0)
    {
        Instruction ins;
        ins.slot = slotNumber;
        ins.info = info;
        ins.args = std::move(args);
        ins.line = line;
        st.out->instructions.push_back(std::move(ins));
        return st.out->instructions.size() - 1;
    }

    // Copies the compiled code into the script's shared expression pool and returns an argument
    // that refers to it by offset and length. The pool only grows, so earlier offsets stay valid.
    ArgRecord record(ScriptState& st, uint16_t id, const CompiledExpr& ce, uint8_t op = 0)
    {
        ArgRecord r;
        r.id = id;
        r.kind = ce.kind;
        r.op = op;
        r.length = uint32_t(ce.code.size());
        r.offset = uint32_t(st.out->expressions.size());
        st.out->expressions.insert(st.out->expressions.end(), ce.code.begin(), ce.code.end());
        return r;
    }

    // A jump-target argument with no code: the target instruction index is stored in the length
    // field, where setFalseTarget and endStatement patch it.
    static ArgRecord target(uint16_t id, uint32_t pc)
    {
        ArgRecord r;
        r.id = id;
        r.length = pc;
        return r;
    }

    void error(ScriptState& st, SourcePos pos, std::string message) { diag.error(st.source->path, pos, std::move(message)); }

    bool expression(ScriptState& st, Expr& e, ExprWant want, CompiledExpr& out, bool variableTarget = false,
                    bool integerOnly = false)
    {
        ExprOptions options;
        options.want = want;
        options.variableTarget = variableTarget;
        options.integerArithmeticOnly = integerOnly;
        return compileExpression(e, options, st.env, out);
    }

    void statement(ScriptState& st, Stmt& s)
    {
        uint32_t line = uint32_t(s.pos.line);
        switch (s.kind) {
        case StmtKind::Label: label(st, s); return;
        // Declarations were already handled in declareVariables; here it is only checked that one
        // does not stand inside a block.
        case StmtKind::Declaration:
            if (!st.blocks.empty())
                error(st, s.pos, "declare variables outside if and loop blocks: they are created when the title (or script) starts");
            return;
        case StmtKind::If: ifStatement(st, s, line); return;
        case StmtKind::Elif: elifStatement(st, s, line); return;
        case StmtKind::Else: elseStatement(st, s, line); return;
        case StmtKind::End: endStatement(st, s, line); return;
        case StmtKind::Loop: loopStatement(st, s, line); return;
        case StmtKind::While: whileStatement(st, s, line); return;
        case StmtKind::Break:
        case StmtKind::Continue:
        case StmtKind::Leave:
        case StmtKind::Retest: levelStatement(st, s, line); return;
        case StmtKind::Goto: gotoStatement(st, s, line); return;
        case StmtKind::Call: callStatement(st, s, line); return;
        case StmtKind::Return: returnStatement(st, s, line); return;
        case StmtKind::Message: message(st, s, line); return;
        case StmtKind::TextEnd: textEnd(st, line); return;
        case StmtKind::Assign: assignment(st, s, line); return;
        case StmtKind::Command: command(st, s, line); return;
        }
    }

    void label(ScriptState& st, const Stmt& s)
    {
        // Only the definition kept by collectLabels, matched by script and exact position, is
        // recorded; a duplicate gets no entry.
        auto it = labels.find(s.nameBytes);
        if (it == labels.end() || it->second.script != st.index || it->second.pos.line != s.pos.line ||
            it->second.pos.column != s.pos.column)
            return;  // a duplicate, already reported
        LabelEntry e;
        e.name = s.nameBytes;
        // The label points at the index of the next instruction to be emitted and records how many
        // if blocks and loops enclose it.
        e.instruction = uint32_t(st.out->instructions.size());
        e.script = uint16_t(st.index);
        e.blockDepth = uint8_t(st.openIfs);
        e.loopDepth = uint8_t(st.openLoops);
        title.labels.push_back(std::move(e));
    }

    bool openBlock(ScriptState& st, StmtKind kind, SourcePos pos, size_t opener)
    {
        int& depth = kind == StmtKind::If ? st.openIfs : st.openLoops;
        if (depth >= maxNesting) {
            error(st, pos, std::string(kind == StmtKind::If ? "if blocks" : "loops") + " nest too deeply (at most 63)");
            return false;
        }
        ++depth;
        // lastFalse starts at the opener, so the first elif or else patches the IF's own false
        // target. When the depth limit is hit, no block is pushed.
        st.blocks.push_back({kind, pos, opener, opener, false});
        return true;
    }

    void ifStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        // The block is opened even when the condition failed, so its 'end' still matches.
        CompiledExpr cond;
        expression(st, *s.expr, ExprWant::Integer, cond);
        // IF arguments: 0 is the condition, 1 the false target and 2 the end target. Both targets
        // start at 0 and are patched by elif, else and end.
        size_t at = emit(st, slotIf, line, {record(st, 0, cond), target(1, 0), target(2, 0)});
        openBlock(st, StmtKind::If, s.pos, at);
    }

    OpenBlock* innermostIf(ScriptState& st, const Stmt& s, const char* word)
    {
        // Only the innermost open block counts, so an elif inside a loop that itself sits in an if
        // is refused.
        if (st.blocks.empty() || st.blocks.back().kind != StmtKind::If) {
            error(st, s.pos, std::string("'") + word + "' without an open 'if'");
            return nullptr;
        }
        OpenBlock& b = st.blocks.back();
        if (b.sawElse) {
            error(st, s.pos, std::string("'") + word + "' after 'else'");
            return nullptr;
        }
        return &b;
    }

    void setFalseTarget(ScriptState& st, OpenBlock& b, size_t pc)
    {
        // After an else, lastFalse is SIZE_MAX and nothing is patched.
        if (b.lastFalse != SIZE_MAX)
            st.out->instructions[b.lastFalse].args[1].length = uint32_t(pc);
    }

    void elifStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr cond;
        // The condition is compiled before the open-if check, so its errors are reported even for
        // a stray elif.
        expression(st, *s.expr, ExprWant::Integer, cond);
        OpenBlock* b = innermostIf(st, s, "elif");
        if (!b)
            return;
        // The ELSE closes the previous branch before the ELSEIF test. Example: IF at 5 with a body
        // at 6 and 7, then elif: ELSE at 8, ELSEIF at 9, and the IF's false target becomes 9.
        emit(st, slotElse, line, {});
        size_t at = emit(st, slotElseIf, line, {record(st, 0, cond), target(1, 0)});
        setFalseTarget(st, *b, at);
        // The ELSEIF's own false target now waits for the next elif or else.
        b->lastFalse = at;
    }

    void elseStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        OpenBlock* b = innermostIf(st, s, "else");
        if (!b)
            return;
        emit(st, slotElse, line, {});
        // The false branch goes to the instruction after the ELSE, the first one of the else body.
        setFalseTarget(st, *b, st.out->instructions.size());
        b->lastFalse = SIZE_MAX;
        b->sawElse = true;
    }

    void endStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        if (st.blocks.empty()) {
            error(st, s.pos, "'end' without an open 'if', 'loop' or 'while'");
            return;
        }
        // Copied before pop_back, since a reference to the back element would dangle.
        OpenBlock b = st.blocks.back();
        st.blocks.pop_back();
        if (b.kind == StmtKind::If) {
            size_t at = emit(st, slotBlockEnd, line, {});
            // The IF's end target, argument 2, gets the BLOCKEND index.
            st.out->instructions[b.opener].args[2].length = uint32_t(at);
            --st.openIfs;
        } else {
            // Loop and while blocks both end with LOOPEND, whose index is written into the LOOP
            // instruction's argument 1.
            size_t at = emit(st, slotLoopEnd, line, {});
            st.out->instructions[b.opener].args[1].length = uint32_t(at);
            --st.openLoops;
        }
    }

    void loopStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr count;
        if (s.expr) {
            expression(st, *s.expr, ExprWant::Integer, count);
        } else {
            // With no count, the LOOP gets the integer constant -1, the same value whileStatement
            // gives its endless loop.
            emitInteger(count.code, -1);
            count.kind = exprKindInteger;
        }
        size_t at = emit(st, slotLoop, line, {record(st, 0, count), target(1, 0)});
        openBlock(st, StmtKind::Loop, s.pos, at);
    }

    void whileStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr endless;
        emitInteger(endless.code, -1);
        endless.kind = exprKindInteger;
        // A while is a LOOP with count -1 whose body starts with a test. Example: LOOP at 10, IF
        // at 11 with end target 13, LOOPBREAK at 12, BLOCKEND at 13; the user's body follows from
        // 14.
        size_t at = emit(st, slotLoop, line, {record(st, 0, endless), target(1, 0)});
        // The test: if the condition is false, leave the loop.
        auto negated = std::make_unique<Expr>();
        // The condition is wrapped in a Not node to compile "if not condition, break". The
        // original expression is moved back into the statement afterwards, leaving the Stmt as it
        // was.
        negated->node = ExprNode::Unary;
        negated->op = ExprOperator::Not;
        negated->pos = s.expr->pos;
        negated->left = std::move(s.expr);
        updateHeight(*negated);
        CompiledExpr cond;
        expression(st, *negated, ExprWant::Integer, cond);
        s.expr = std::move(negated->left);
        size_t test = st.out->instructions.size();
        emit(st, slotIf, line, {record(st, 0, cond), target(1, 0), target(2, uint32_t(test + 2))});
        // The IF, LOOPBREAK and BLOCKEND are not pushed as a block and leave openIfs unchanged, so
        // leave and retest levels inside a while count only the if blocks written in the script.
        emit(st, slotLoopBreak, line, {});
        emit(st, slotBlockEnd, line, {});
        // Registered as While, so endStatement treats it as a loop and patches the LOOP at 'at'.
        openBlock(st, StmtKind::While, s.pos, at);
    }

    void levelStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        bool loops = s.kind == StmtKind::Break || s.kind == StmtKind::Continue;
        const char* word = s.kind == StmtKind::Break      ? "break"
                           : s.kind == StmtKind::Continue ? "continue"
                           : s.kind == StmtKind::Leave    ? "leave"
                                                          : "retest";
        int open = loops ? st.openLoops : st.openIfs;
        int64_t level = constantLevel(s.expr.get());
        // Example: 'break 2' inside one loop gives open = 1 and level 2, so the error says break
        // with this level needs 2 enclosing loops. A level of -1 is not checked here.
        if (level == 0 || level < -1 || (level != -1 && level > open))
            error(st, s.pos, std::string("'") + word + "' " + (s.expr ? "with this level " : "") + "needs " +
                                 (level > 1 ? std::to_string(level) + " enclosing " : "an enclosing ") +
                                 (loops ? (level > 1 ? "loops" : "loop") : (level > 1 ? "if blocks" : "if block")));
        // The instruction is still emitted after a level error. With no level written, it has no
        // arguments.
        std::vector<ArgRecord> args;
        if (s.expr) {
            CompiledExpr ce;
            if (expression(st, *s.expr, ExprWant::Integer, ce))
                args.push_back(record(st, 0, ce));
        }
        uint8_t slotNumber = s.kind == StmtKind::Break      ? slotLoopBreak
                             : s.kind == StmtKind::Continue ? slotLoopContinue
                             : s.kind == StmtKind::Leave    ? slotBlockExit
                                                            : slotBlockRepeat;
        emit(st, slotNumber, line, std::move(args));
    }

    // The label operand of goto and call: a constant name is checked here.
    bool labelOperand(ScriptState& st, Stmt& s, bool integerOnly, CompiledExpr& out)
    {
        // A plain label name is encoded as a text literal of its CP932 bytes.
        if (s.labelByName) {
            if (!labels.count(s.nameBytes)) {
                error(st, s.pos, "unknown label '" + s.name + "'");
                return false;
            }
            emitText(out.code, s.nameBytes);
            out.kind = exprKindIntegerText;
            out.type = ValueType::Text;
            return true;
        }
        if (!expression(st, *s.expr, ExprWant::Text, out, false, integerOnly))
            return false;
        // A dynamic operand is checked against the labels only when it is a string literal; other
        // expressions are not checked here.
        if (s.expr->node == ExprNode::Text && !labels.count(s.expr->text)) {
            error(st, s.expr->pos, "unknown label \"" + s.expr->text + "\"");
            return false;
        }
        return true;
    }

    void gotoStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr target;
        if (labelOperand(st, s, false, target))
            emit(st, slotJump, line, {record(st, 0, target)});
    }

    // Passed and returned values go to the integer, real or text slots by their
    // type: ids first + 0..15, first + 16..31 and first + 32..47.
    bool values(ScriptState& st, std::vector<ExprPtr>& list, uint16_t first, bool textIntegerOnly,
                std::vector<ArgRecord>& args, uint16_t& info)
    {
        // Counts per group: integers, reals, texts. With first = 1, as for call, the first integer
        // gets id 1, the first real 17 and the first text 33.
        unsigned counts[3] = {0, 0, 0};
        bool ok = true;
        for (ExprPtr& e : list) {
            CompiledExpr ce;
            if (!expression(st, *e, ExprWant::Any, ce)) {
                ok = false;
                continue;
            }
            int group = ce.type == ValueType::Integer ? 0 : ce.type == ValueType::Real ? 1 : 2;
            // Text computed with real arithmetic is refused only when textIntegerOnly is set,
            // which call does and return does not.
            if (group == 2 && textIntegerOnly && ce.kind == exprKindRealText) {
                error(st, e->pos, "a text passed by call is computed with integer arithmetic: real values cannot be used in it");
                ok = false;
                continue;
            }
            if (counts[group] == 16) {
                error(st, e->pos, std::string("at most 16 ") + (group == 0 ? "integers" : group == 1 ? "reals" : "texts") +
                                      " can be passed");
                ok = false;
                continue;
            }
            args.push_back(record(st, uint16_t(first + 16 * group + counts[group]), ce));
            ++counts[group];
        }
        // info is filled even when some values failed; in that case the callers emit nothing.
        info = packValueCounts(counts[0], counts[1], counts[2]);
        return ok;
    }

    void callStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr target;
        // The target takes id 0 and the values start at id 1. The label and all values are
        // compiled, so every error is reported, and the CALL is emitted only when all of them
        // succeed.
        bool ok = labelOperand(st, s, true, target);
        std::vector<ArgRecord> args;
        if (ok)
            args.push_back(record(st, 0, target));
        uint16_t info = 0;
        ok = values(st, s.values, 1, true, args, info) && ok;
        if (ok)
            emit(st, slotCall, line, std::move(args), info);
    }

    void returnStatement(ScriptState& st, Stmt& s, uint32_t line)
    {
        std::vector<ArgRecord> args;
        uint16_t info = 0;
        // Returned values start at id 0, and the RETURN is emitted only when all of them compiled.
        if (values(st, s.values, 0, false, args, info))
            emit(st, slotReturn, line, std::move(args), info);
    }

    void message(ScriptState& st, Stmt& s, uint32_t line)
    {
        // Literal text goes out as a TEXT instruction whose argument holds the raw bytes, not
        // compiled expression code.
        auto rawText = [&](const std::string& bytes) {
            ArgRecord r;
            r.id = 0;
            r.kind = exprKindIntegerText;
            r.length = uint32_t(bytes.size());
            r.offset = uint32_t(st.out->expressions.size());
            st.out->expressions.insert(st.out->expressions.end(), bytes.begin(), bytes.end());
            emit(st, slotText, line, {r});
        };
        // Lines of one message are joined with a line feed.
        std::string pending = s.continuesMessage ? "\n" : "";
        // Adjacent literal pieces gather in pending and are flushed before each expression and at
        // the end. Example: a continuing line 'a{x}b' gives TEXT "\na", TEXTVALUE x, TEXT "b".
        for (MessagePiece& piece : s.pieces) {
            if (!piece.expr) {
                pending += piece.text;
                continue;
            }
            if (!pending.empty())
                rawText(pending);
            pending.clear();
            CompiledExpr ce;
            // A failed expression is skipped, and the rest of the line is still emitted.
            if (!expression(st, *piece.expr, ExprWant::Any, ce))
                continue;
            if (ce.kind == exprKindRealText) {
                error(st, piece.expr->pos, "a text shown in a message is computed with integer arithmetic: real values cannot be used in it");
                continue;
            }
            // The text value command shows kind 1 as an integer, 2 as a real, 3 as a text.
            if (ce.type == ValueType::Real)
                ce.kind = exprKindReal;
            emit(st, slotTextValue, line, {record(st, 0, ce)});
        }
        if (!pending.empty())
            rawText(pending);
    }

    // The message position record: the script number and the message's number within
    // the script, which the task query reports back.
    void textEnd(ScriptState& st, uint32_t line)
    {
        ArgRecord r;
        // The script number is spread over the record: the low 16 bits in id, the next 8 in kind
        // and the top 8 in op. length is the message number within the script, so the third
        // message of script 2 gives id 2, kind 0, op 0, length 3.
        uint32_t scriptNo = uint32_t(st.index);
        r.id = uint16_t(scriptNo);
        r.kind = uint8_t(scriptNo >> 16);
        r.op = uint8_t(scriptNo >> 24);
        r.length = ++st.messages;
        emit(st, slotTextEnd, line, {r});
    }

    void assignment(ScriptState& st, Stmt& s, uint32_t line)
    {
        CompiledExpr targetCode;
        AssignTarget target;
        // The target is compiled first, since its type decides how the value is compiled.
        bool ok = compileAssignTarget(*s.expr, st.env, targetCode, target);
        CompiledExpr value;
        ValueType type = target.variable.type;
        if (ok && target.system) {
            if (!systemVariableWritable(target.variable.number)) {
                error(st, s.expr->pos, "system variable " + std::to_string(target.variable.number) + " cannot be assigned");
                ok = false;
            }
        }
        if (ok && target.whole && s.op != assignSet) {
            error(st, s.pos, "a whole array can only be set with '='");
            ok = false;
        }
        if (ok && type == ValueType::Text && s.op != assignSet && s.op != assignAdd) {
            error(st, s.pos, "a text can only be set with '=' or extended with '+='");
            ok = false;
        }
        ExprWant want = type == ValueType::Text ? ExprWant::Text : type == ValueType::Real ? ExprWant::Real : ExprWant::Integer;
        // The value is compiled even when the target failed, so its errors are reported too. LET
        // is emitted only when everything succeeded, with the operator carried on the target
        // record.
        ok = expression(st, *s.value, want, value) && ok;
        if (ok)
            emit(st, slotLet, line, {record(st, 0, targetCode, s.op), record(st, 1, value)});
    }

    void command(ScriptState& st, Stmt& s, uint32_t line)
    {
        int slotNumber = commandSlotByName(s.name.c_str());
        if (slotNumber < 0) {
            error(st, s.pos, "unknown command '" + s.name + "'");
            return;
        }
        const CommandDeclaration& decl = commandCatalogue[size_t(slotNumber)];
        // Slots that have a statement form are refused, naming the statement to write instead.
        for (const StatementSlot& ss : statementSlots) {
            if (ss.slot == slotNumber) {
                error(st, s.pos, std::string("write '") + decl.name + "' as " + ss.statement);
                return;
            }
        }
        // A catalogue entry with no first handler is a reserved slot.
        if (!decl.handler[0]) {
            error(st, s.pos, std::string("'") + decl.name + "' is a reserved slot with no command");
            return;
        }
        // textEnd and text written as commands take the same paths as their statement forms: the
        // message counter advances, and the text is stored raw.
        if (slotNumber == slotTextEnd) {
            if (!s.arguments.empty())
                error(st, s.pos, "textEnd takes no arguments");
            textEnd(st, line);
            return;
        }
        if (slotNumber == slotText) {
            textCommand(st, s, line);
            return;
        }
        std::vector<ArgRecord> args;
        std::set<int> seen;
        bool ok = true;
        for (NamedArgument& a : s.arguments) {
            if (a.name.empty()) {
                error(st, a.pos, std::string("name the argument of '") + decl.name + "' (name = value)");
                ok = false;
                continue;
            }
            int id = commandArgumentByName(slotNumber, a.name.c_str());
            if (id < 0) {
                error(st, a.pos, std::string("'") + decl.name + "' has no argument '" + a.name + "'");
                ok = false;
                continue;
            }
            // Duplicates are detected by argument id.
            if (!seen.insert(id).second) {
                error(st, a.pos, "argument '" + a.name + "' is given twice");
                ok = false;
                continue;
            }
            // op holds an AssignOp; values past assignDivide are refused.
            if (a.op > assignDivide) {
                error(st, a.pos, "an argument takes = += -= *= or /=");
                ok = false;
                continue;
            }
            CompiledExpr ce;
            if (!argument(st, slotNumber, id, a, ce)) {
                ok = false;
                continue;
            }
            // The argument's id and operator travel on its record, while its expression code goes
            // to the pool.
            args.push_back(record(st, uint16_t(id), ce, a.op));
        }
        if (args.size() > 255) {
            error(st, s.pos, "too many arguments");
            ok = false;
        }
        // The command is emitted only when every argument compiled, in the order the arguments
        // were written.
        if (ok)
            emit(st, uint8_t(slotNumber), line, std::move(args));
    }

    bool argument(ScriptState& st, int slotNumber, int id, NamedArgument& a, CompiledExpr& ce)
    {
        if (!a.value) {
            // A bare name becomes the integer constant 1.
            emitInteger(ce.code, 1);  // a bare name: present, with the value 1
            ce.kind = exprKindInteger;
            ce.type = ValueType::Integer;
            return true;
        }
        bool creates = slotNumber == slotVariable || slotNumber == slotRealVariable ||
                       slotNumber == slotStringVariable;
        // Argument 0 of the three variable-creating commands names the variable to create. It is
        // compiled as a definition target, and its type must match the command: the int-creating
        // command given a real variable is refused.
        if (creates && id == 0) {
            VariableInfo v;
            if (!compileDefinitionTarget(*a.value, st.env, ce, v))
                return false;
            ValueType wanted = slotNumber == slotVariable       ? ValueType::Integer
                               : slotNumber == slotRealVariable ? ValueType::Real
                                                                        : ValueType::Text;
            if (v.type != wanted) {
                error(st, a.value->pos, std::string("'") + commandCatalogue[size_t(slotNumber)].name + "' creates " +
                                            (wanted == ValueType::Integer ? "int" : wanted == ValueType::Real ? "real" : "str") +
                                            " variables");
                return false;
            }
            return true;
        }
        const CommandArgument& arg = commandCatalogue[size_t(slotNumber)].arguments[size_t(id)];
        // Integer and text arguments force that type; any other argument type accepts any value.
        // variableTarget is set for all of these arguments.
        ExprWant want = arg.valueType == argTypeInteger ? ExprWant::Integer
                        : arg.valueType == argTypeText  ? ExprWant::Text
                                                        : ExprWant::Any;
        if (!expression(st, *a.value, want, ce, true))
            return false;
        // For the task command's text argument named label, a string literal must name a known
        // label.
        if (slotNumber == slotTask && arg.valueType == argTypeText && std::string_view(arg.name) == "label" &&
            a.value->node == ExprNode::Text && !labels.count(a.value->text)) {
            error(st, a.value->pos, "unknown label \"" + a.value->text + "\"");
            return false;
        }
        return true;
    }

    // text "literal": message text stored as it stands, not as an expression.
    void textCommand(ScriptState& st, Stmt& s, uint32_t line)
    {
        // Accepted form: exactly one string-literal argument, unnamed or named text, as in text
        // "hello". The bytes are stored as they stand, like the literal pieces of a '>' line, but
        // no line feed is added and no TEXTEND follows.
        if (s.arguments.size() != 1 || !s.arguments[0].value || s.arguments[0].value->node != ExprNode::Text ||
            (!s.arguments[0].name.empty() && s.arguments[0].name != "text")) {
            error(st, s.pos, "write text \"...\" with one string literal (or use a '>' line)");
            return;
        }
        const std::string& bytes = s.arguments[0].value->text;
        ArgRecord r;
        r.kind = exprKindIntegerText;
        r.length = uint32_t(bytes.size());
        r.offset = uint32_t(st.out->expressions.size());
        st.out->expressions.insert(st.out->expressions.end(), bytes.begin(), bytes.end());
        emit(st, slotText, line, {r});
    }
};

}  // namespace

uint16_t packValueCounts(unsigned integers, unsigned reals, unsigned texts)
{
    // Packs the three counts into 16 bits: integers in bits 3-7, texts in bits 9-13, and the reals
    // count split, with its high bits in 0-2 and its low two bits in 14-15. Example: 2 integers, 5
    // reals, 1 text give 16 + 512 + 1 + 16384 = 16913.
    return uint16_t((integers & 31) << 3 | (texts & 31) << 9 | (reals >> 2 & 7) | (reals & 3) << 14);
}

void unpackValueCounts(uint16_t info, unsigned& integers, unsigned& reals, unsigned& texts)
{
    // Inverse of packValueCounts: 16913 gives integers 2, texts 1 and reals 1 × 4 + 1 = 5. Each
    // field can hold up to 31, above the 16 per group that values() allows.
    integers = info >> 3 & 31;
    texts = info >> 9 & 31;
    reals = (info & 7) * 4 + (info >> 14 & 3);
}

bool compileTitleScripts(std::vector<ScriptSource>& sources, CompiledTitle& title, Diagnostics& diag)
{
    // The title is reset first, so one reused from an earlier call starts empty.
    title = CompiledTitle{};
    TitleCompiler compiler{sources, title, diag, {}, {}, {}};
    return compiler.run();
}
