/*
 * Builds the edit control's default command table from three constant tables and one extra pair.
 * The pairs are added in a fixed order, which is the order they are tried: the plain symbols
 * first, then each Greek letter twice (small, then capital), then the extra command, then the
 * mathematical commands.
 */
#include "controls/NuEditReplacements.h"

#include <array>
#include <utility>

namespace {

// A command and its replacement, held as pointers to string literals so that the tables can be
// constexpr and last for the whole program.
struct TPair {
    const char16_t* Key;
    const char16_t* Value;
};

// These entries are added before the Greek letters, so they are tried before every other table.
constexpr TPair kSymbols[] = {
    {u"\\c", u"\u00A9"},         {u"\\r", u"\u00AE"},       {u"\\tm", u"\u2122"},
    {u"\\interrobang", u"\u203D"}, {u"\\deg", u"\u00B0"},   {u"\\alef", u"\u2135"},
    {u"\\numero", u"\u2116"},    {u"\\benzene", u"\u232C"}, {u"\\keyboard", u"\u2328"},
    {u"\\floralheart", u"\u2766"},
};

// Greek alphabet order; the small letter is U+03B1 + offset and the capital
// U+0391 + offset. Offset 17 is the final sigma, which has no command.
constexpr std::pair<const char16_t*, int> kGreek[] = {
    {u"alpha", 0},  {u"beta", 1},     {u"gamma", 2},  {u"delta", 3}, {u"epsilon", 4}, {u"zeta", 5},
    {u"eta", 6},    {u"theta", 7},    {u"iota", 8},   {u"kappa", 9}, {u"lambda", 10}, {u"mu", 11},
    {u"nu", 12},    {u"xi", 13},      {u"omikron", 14}, {u"pi", 15}, {u"rho", 16},    {u"sigma", 18},
    {u"tau", 19},   {u"upsilon", 20}, {u"phi", 21},   {u"chi", 22},  {u"psi", 23},    {u"omega", 24},
};

// Several keys share one value as aliases, such as \qed and \endofproof. Some keys are plain
// character pairs with no backslash, such as <= or ->. The last two entries are the only values
// here that are two code units long.
constexpr TPair kMathematics[] = {
    {u"\\minus", u"\u2212"},
    {u"\\forall", u"\u2200"},
    {u"\\complement", u"\u2201"},
    {u"\\partial", u"\u2202"},
    {u"\\exists", u"\u2203"},
    {u"\\nexists", u"\u2204"},
    {u"\\emptyset", u"\u2205"},
    {u"\\nabla", u"\u2207"},
    {u"\\in", u"\u2208"},
    {u"\\nin", u"\u2209"},
    {u"\\contains", u"\u220B"},
    {u"\\ncontains", u"\u220C"},
    {u"\\qed", u"\u220E"}, {u"\\endofproof", u"\u220E"},
    {u"\\product", u"\u220F"},
    {u"\\sum", u"\u2211"},
    {u"\\plusminus", u"\u00B1"}, {u"\\pm", u"\u00B1"},
    {u"\\minusplus", u"\u2213"}, {u"\\mp", u"\u2213"},
    {u"\\setminus", u"\u2216"},
    {u"\\squareroot", u"\u221A"}, {u"\\sqrt", u"\u221A"},
    {u"\\infinity", u"\u221E"}, {u"\\inf", u"\u221E"},
    {u"\\proportionalto", u"\u221D"}, {u"\\proportional", u"\u221D"}, {u"\\prop", u"\u221D"},
    {u"\\rightangle", u"\u221F"},
    {u"\\angle", u"\u2220"},
    {u"\\parallelto", u"\u2225"}, {u"\\parallel", u"\u2225"},
    {u"\\nparallelto", u"\u2226"}, {u"\\nparallel", u"\u2226"},
    {u"\\and", u"\u2227"},
    {u"\\or", u"\u2228"},
    {u"\\xor", u"\u22BB"},
    {u"\\not", u"\u00AC"},
    {u"\\intersection", u"\u2229"}, {u"\\intersect", u"\u2229"}, {u"\\isect", u"\u2229"},
    {u"\\union", u"\u222A"},
    {u"\\subset", u"\u2282"},
    {u"\\subseteq", u"\u2286"},
    {u"\\subsetneq", u"\u228A"},
    {u"\\superset", u"\u2283"},
    {u"\\superseteq", u"\u2287"},
    {u"\\supersetneq", u"\u228B"},
    {u"\\integral", u"\u222B"}, {u"\\int", u"\u222B"},
    {u"\\iint", u"\u222C"},
    {u"\\iiint", u"\u222D"},
    {u"\\cint", u"\u222E"},
    {u"\\ciint", u"\u222F"},
    {u"\\ciiint", u"\u2230"},
    {u"\\therefore", u"\u2234"},
    {u"\\because", u"\u2235"},
    {u"\\assign", u"\u2254"}, {u":=", u"\u2254"},
    {u"\\definition", u"\u2261"}, {u"\\def", u"\u2261"},
    {u"\\eqdef", u"\u225D"},
    {u"\\qeq", u"\u225F"},
    {u"\\notequalto", u"\u2260"}, {u"\\notequal", u"\u2260"}, {u"\\ne", u"\u2260"}, {u"<>", u"\u2260"},
    {u"!=", u"\u2260"},
    {u"\\leq", u"\u2264"}, {u"\\le", u"\u2264"}, {u"<=", u"\u2264"},
    {u"\\geq", u"\u2265"}, {u"\\ge", u"\u2265"}, {u">=", u"\u2265"},
    {u"\\muchlessthan", u"\u226A"}, {u"<<", u"\u226A"},
    {u"\\muchgreaterthan", u"\u226B"}, {u">>", u"\u226B"},
    {u"\\cdots", u"\u22EF"},
    {u"\\dots", u"\u2026"},
    {u"\\approx", u"\u2248"},
    {u"\\napprox", u"\u2249"},
    {u"\\approxeq", u"\u2245"},
    {u"\\approxlt", u"\u2272"},
    {u"\\approxgt", u"\u2273"},
    {u"\\permille", u"\u2030"},
    {u"\\R", u"\u211D"},
    {u"\\Q", u"\u211A"},
    {u"\\Z", u"\u2124"},
    {u"\\N", u"\u2115"},
    {u"\\C", u"\u2102"},
    {u"\\H", u"\u210D"},
    {u"\\leftarrow", u"\u2190"}, {u"\\larr", u"\u2190"},
    {u"\\uparrow", u"\u2191"}, {u"\\uarr", u"\u2191"},
    {u"\\rightarrow", u"\u2192"}, {u"\\rarr", u"\u2192"},
    {u"\\downarrow", u"\u2193"}, {u"\\darr", u"\u2193"},
    {u"\\leftrightarrow", u"\u2194"}, {u"\\lrarr", u"\u2194"},
    {u"\\updownarrow", u"\u2195"}, {u"\\udarr", u"\u2195"},
    {u"\\Leftarrow", u"\u21D0"}, {u"\\Larr", u"\u21D0"},
    {u"\\Uparrow", u"\u21D1"}, {u"\\Uarr", u"\u21D1"},
    {u"\\Rightarrow", u"\u21D2"}, {u"\\Rarr", u"\u21D2"},
    {u"\\Downarrow", u"\u21D3"}, {u"\\Darr", u"\u21D3"},
    {u"\\Leftrightarrow", u"\u21D4"}, {u"\\LRarr", u"\u21D4"},
    {u"\\Updownarrow", u"\u21D5"}, {u"\\UDarr", u"\u21D5"},
    {u"\\leftoverrightarrow", u"\u21C6"}, {u"\\lorarr", u"\u21C6"},
    {u"\\leftoverrightharpoon", u"\u21CB"}, {u"\\lorhar", u"\u21CB"},
    {u"\\mapsto", u"\u21A6"}, {u"\\to", u"\u21A6"}, {u"->", u"\u21A6"},
    {u"\\lfloor", u"\u230A"}, {u"\\lf", u"\u230A"},
    {u"\\rfloor", u"\u230B"}, {u"\\rf", u"\u230B"},
    {u"\\lceil", u"\u2308"}, {u"\\lc", u"\u2308"},
    {u"\\rceil", u"\u2309"}, {u"\\rc", u"\u2309"},
    {u"\\dot", u"\u22C5"},
    {u"\\ortho", u"\u22A5"},
    {u"\\lvect", u"\u2768"}, {u"\\lv", u"\u2768"},
    {u"\\rvect", u"\u2769"}, {u"\\rv", u"\u2769"},
    {u"\\vect", u"\u2768\u2769"}, {u"\\v", u"\u2768\u2769"},
};
// These pin the table sizes: 10 + 2 × 24 + 1 + 139 = 198, the total the header states. Adding or
// removing an entry stops the build until these counts and that total are revised.
static_assert(std::size(kSymbols) == 10);
static_assert(std::size(kGreek) == 24);
static_assert(std::size(kMathematics) == 139);

}  // namespace

TKeyValList DefaultAutoReplaceItems()
{
    TKeyValList items;
    for (const TPair& pair : kSymbols)
        items.Add(pair.Key, pair.Value);
    // Each Greek name yields two pairs. For beta, offset 1, \beta gets U+03B2 and \Beta gets
    // U+0392.
    for (const auto& [name, offset] : kGreek) {
        std::u16string small = name;
        // The small omicron is spelled with k, its capital with c.
        std::u16string capital = offset == 14 ? u"omicron" : small;
        // Upper-cases the ASCII first letter by moving it from the lower-case range to the
        // upper-case range. For offset 14, 'o' becomes 'O', giving \Omicron, while the small form
        // stays \omikron.
        capital[0] = static_cast<char16_t>(capital[0] - u'a' + u'A');
        items.Add(u"\\" + small, std::u16string(1, static_cast<char16_t>(0x03B1 + offset)));
        items.Add(u"\\" + capital, std::u16string(1, static_cast<char16_t>(0x0391 + offset)));
    }
    // This pair sits outside kGreek because its value, 0x03D6, is neither 0x03B1 nor 0x0391 plus
    // an offset of at most 24. It is tried after every Greek letter and before the mathematics.
    items.Add(u"\\OmegaPi", u"\u03D6");
    for (const TPair& pair : kMathematics)
        items.Add(pair.Key, pair.Value);
    // Returned by value, so each call builds a new list that the caller may edit.
    return items;
}
