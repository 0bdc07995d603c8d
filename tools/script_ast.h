// Statements of the script language, one per logical line. The parser fills these;
// the script compiler turns them into instructions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/expr_ast.h"

enum class StmtKind : uint8_t {
    Label,        // name:
    Declaration,  // [local|keep] [kind N] int|real|str name[dims] [= value] [at NUMBER]
    If, Elif, Else, End,
    Loop,         // loop [count]
    While,        // while condition
    Break, Continue,   // [levels]
    Leave, Retest,     // [levels]: leave or re-test an enclosing if block
    Goto,         // goto label | goto (expression)
    Call,         // call label(values) | call (expression)(values)
    Return,       // return [values]
    Message,      // > text {expression} text
    TextEnd,      // textend
    Assign,       // target op= value
    Command,      // name [arg = value, ...]
};

struct NamedArgument {
    SourcePos pos;
    std::string name;  // as written
    uint8_t op = 0;    // AssignOp: = += -= *= /=
    ExprPtr value;     // nullptr for a bare flag (value 1)
};

// A piece of a message line: text, or an expression in braces.
struct MessagePiece {
    std::string text;  // CP932, when expr is null
    ExprPtr expr;
};

struct Declaration {
    ValueType type = ValueType::None;
    uint8_t scope = 1;          // 1 global, 2 local to its script, 3 global kept by a reset
    uint8_t kind = 1;           // reset and save class 1-4
    std::string name;           // UTF-8
    std::vector<ExprPtr> dims;  // constant sizes
    ExprPtr value;              // initial value, may be null
    int64_t fixedNumber = -1;   // "at N"
};

struct Stmt {
    StmtKind kind = StmtKind::Command;
    SourcePos pos;
    std::string name;        // label (UTF-8), command name, goto/call label name
    std::string nameBytes;   // CP932 form of a label name
    bool labelByName = false;  // goto/call with a plain label name
    ExprPtr expr;            // condition, count, level, dynamic label, assignment target
    ExprPtr value;           // assignment value
    uint8_t op = 0;          // assignment operator (AssignOp)
    std::vector<ExprPtr> values;          // call and return values
    std::vector<NamedArgument> arguments; // command arguments
    std::vector<MessagePiece> pieces;     // message line
    bool continuesMessage = false;        // a message line right after another one
    Declaration decl;
};

struct ScriptSource {
    std::string path;        // relative path as given (UTF-8, '/' separators)
    std::string nameBytes;   // the script list name: CP932, '\' separators
    std::vector<Stmt> statements;
    int lineCount = 0;
    uint32_t checksum = 0;   // CRC-32 of the source bytes
};

// Parses a UTF-8 source text into statements; errors go to diag under path.
void parseScript(std::string_view text, ScriptSource& script, Diagnostics& diag);
