// Command handlers of the variable store: assignment, run-time creation, the array,
// information, mathematics and parameter commands. Each reads the current
// instruction and returns 0 to go on, -1 to end the task's turn.
#pragma once
#include <cstdint>

int cmdLet();                   // slot 53
int cmdVariableCreate();        // slot 50
int cmdRealVariableCreate();    // slot 25
int cmdStringVariableCreate();  // slot 92
int cmdArray();                 // slot 102
int cmdVariableInfo();          // slot 103
int cmdMath();                  // slot 60
int cmdParameterCompute();      // slot 61

// The value of arithmetic written as text: decimal integers, unary + and -, the
// operators + - * / % with the usual precedence, parentheses, spaces ignored.
// Division or remainder by 0 leaves the left operand; anything else counts as 0.
int64_t evaluateArithmeticText(const char* text);

// Seeds the random numbers of the mathematics command (start-up: the clock).
void seedMathRandom(uint32_t seed);
// The next number of the same generator (the drawing command's shuffle draws from it,
// so runs on the virtual clock repeat).
uint32_t mathRandomNext();
