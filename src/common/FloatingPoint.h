#pragma once

// The process computes with the x87 unit in 64-bit precision, rounding to
// nearest, every exception masked (control word $133F): overflow gives ±∞ and
// invalid operations give NaN instead of trapping. Call once at start-up (and
// in every test main) before any simulation arithmetic.
void SetFloatingPointEnvironment();

// The current x87 control word, for tests and diagnostics.
unsigned short FloatingPointControlWord();
