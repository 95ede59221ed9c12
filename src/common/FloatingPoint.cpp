#include "common/FloatingPoint.h"

#include <cfenv>

namespace {
constexpr unsigned short kControlWord = 0x133F;
}

void SetFloatingPointEnvironment()
{
    unsigned short word = kControlWord;
    asm volatile("fldcw %0" : : "m"(word));
    // The SSE unit (float and double arithmetic) shares the rounding mode and masking.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

unsigned short FloatingPointControlWord()
{
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}
