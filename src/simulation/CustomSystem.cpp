#include "simulation/CustomSystem.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kEquationNames[3] = {"dx/dt", "dy/dt", "dz/dt"};

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// 0, 1, 2 for "dx", "dy", "dz" (with or without "/dt"), else −1.
int EquationIndex(const std::string& left)
{
    std::string name;
    for (char c : left)
        if (c != ' ' && c != '\t')
            name += c;
    if (name.size() == 5 && name.ends_with("/dt"))
        name.resize(2);
    if (name.size() != 2 || name[0] != 'd')
        return -1;
    const std::size_t i = std::string("xyz").find(name[1]);
    return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Letters, digits and '_' as muparser allows them, plus every byte of a
// multi-byte UTF-8 sequence, so that Greek names such as σ are names too.
std::string NameChars()
{
    std::string chars = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        chars += static_cast<char>(byte);
    return chars;
}

// Texts are echoed in messages up to this many bytes; a longer one is shown
// as the part around the fault.
constexpr std::size_t kEchoLength = 60;

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text, or for a long one the part of about kEchoLength bytes around
// position `at`, marked with "…" where it was cut; never cuts a UTF-8 character.
std::string Excerpt(const std::string& text, std::size_t at)
{
    if (text.size() <= kEchoLength)
        return text;
    std::size_t begin = at > kEchoLength / 2 ? at - kEchoLength / 2 : 0;
    begin = std::min(begin, text.size() - kEchoLength);
    std::size_t end = begin + kEchoLength;
    while (begin > 0 && IsContinuationByte(text[begin]))
        --begin;
    while (end < text.size() && IsContinuationByte(text[end]))
        ++end;
    return (begin > 0 ? "…" : "") + text.substr(begin, end - begin) + (end < text.size() ? "…" : "");
}

// muparser takes "name = value" as an assignment and "a, b" as a list whose
// last value is the result; in an equation the first would overwrite the state
// or a parameter at every evaluation and the second would drop a part unseen.
// Finds the first of either: '=' that is not part of ==, <=, >= or !=, or a
// ',' outside every parenthesis (inside one it separates a function's arguments).
struct TForbidden {
    std::size_t Position;
    const char* Reason;
};
std::optional<TForbidden> FindForbidden(const std::string& text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth <= 0)
            return TForbidden{i, "\",\" makes a list of which only the last value would count; an equation is one "
                                 "expression (commas only separate a function's arguments)"};
        else if (c == '=') {
            const bool partOfComparison = (i > 0 && std::string_view("<>!=").find(text[i - 1]) != std::string_view::npos) ||
                                          (i + 1 < text.size() && text[i + 1] == '=');
            if (!partOfComparison)
                return TForbidden{i, "\"=\" would assign a value to a variable at every evaluation; compare with ==, "
                                     "<=, >= or !="};
        }
    }
    return std::nullopt;
}

std::string NameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// An unknown identifier is an unknown function when a '(' follows it.
bool IsCall(const std::string& text, std::size_t end)
{
    const std::size_t next = text.find_first_not_of(" \t", end);
    return next != std::string::npos && text[next] == '(';
}

}  // namespace

TEquationTexts ParseEquations(const std::string& text)
{
    TEquationTexts equations;
    bool seen[3] = {false, false, false};
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (part.empty())
            continue;
        const std::size_t equals = part.find('=');
        const int index = equals == std::string::npos ? -1 : EquationIndex(part.substr(0, equals));
        if (index < 0)
            throw EEquationError("\"" + Excerpt(part, 0) + "\" is not an equation of the form dx = …, dy = … or dz = …");
        if (seen[index])
            throw EEquationError(std::string(kEquationNames[index]) + " is given twice");
        seen[index] = true;
        equations[index] = Trimmed(part.substr(equals + 1));
        if (equations[index].empty())
            throw EEquationError(std::string(kEquationNames[index]) + " has no right-hand side");
    }
    for (int i = 0; i < 3; ++i)
        if (!seen[i])
            throw EEquationError(std::string(kEquationNames[i]) + " is missing; give dx = …; dy = …; dz = …");
    return equations;
}

struct TCustomSystem::TImpl {
    TEquationTexts Texts;
    std::vector<std::pair<std::string, TNuR>> Parameters;
    // muparser reads its variables through pointers: x, y, z, t, then the
    // parameters. mutable because evaluation writes the state into them.
    mutable std::vector<double> Values;
    mutable mu::Parser Parsers[3];
};

TCustomSystem::TCustomSystem(const TEquationTexts& equations,
                             const std::vector<std::pair<std::string, TNuR>>& parameters)
    : m_impl(std::make_unique<TImpl>())
{
    TImpl& impl = *m_impl;
    impl.Texts = equations;
    impl.Parameters = parameters;
    impl.Values.assign(4 + parameters.size(), 0.0);
    for (std::size_t k = 0; k < parameters.size(); ++k)
        impl.Values[4 + k] = static_cast<double>(parameters[k].second);
    static const std::string nameChars = NameChars();
    for (int i = 0; i < 3; ++i) {
        const std::string& text = equations[i];
        const auto fail = [&](std::size_t position, const std::string& reason, std::string unknownName = {}) {
            throw EEquationError("Error in " + std::string(kEquationNames[i]) + " = " + Excerpt(text, position) +
                                     " at position " + std::to_string(position) + ": " + reason,
                                 std::move(unknownName));
        };
        if (text.size() > kMaxEquationLength)
            throw EEquationError(std::string(kEquationNames[i]) + " = " + Excerpt(text, 0) + " is " +
                                 std::to_string(text.size()) + " characters long; at most " +
                                 std::to_string(kMaxEquationLength) + " are accepted");
        if (const std::optional<TForbidden> forbidden = FindForbidden(text))
            fail(forbidden->Position, forbidden->Reason);
        mu::Parser& parser = impl.Parsers[i];
        try {
            parser.DefineNameChars(nameChars.c_str());
            const char* stateNames[4] = {"x", "y", "z", "t"};
            for (int k = 0; k < 4; ++k)
                parser.DefineVar(stateNames[k], &impl.Values[k]);
            for (std::size_t k = 0; k < parameters.size(); ++k)
                parser.DefineVar(parameters[k].first, &impl.Values[4 + k]);
            parser.SetExpr(text);
            // Compiles the expression; an undefined name raises here, with its position.
            parser.Eval();
        } catch (const mu::Parser::exception_type& e) {
            const std::size_t position = e.GetPos() >= 0 ? static_cast<std::size_t>(e.GetPos()) : 0;
            const std::string& token = e.GetToken();
            const bool name = e.GetCode() == mu::ecUNASSIGNABLE_TOKEN && !token.empty() &&
                              nameChars.find(token[0]) != std::string::npos && !std::isdigit(static_cast<unsigned char>(token[0]));
            if (name && IsCall(text, position + token.size())) {
                std::vector<std::string> functions;
                for (const auto& entry : parser.GetFunDef())
                    functions.push_back(entry.first);
                fail(position, "unknown function \"" + Excerpt(token, 0) + "\"; the functions are " + NameList(functions) +
                                   ", and ^ raises to a power");
            }
            if (name)
                fail(position, "unknown parameter \"" + Excerpt(token, 0) + "\"", token);
            // muparser's own messages end in its position and may quote the
            // whole text; both are said once, cut, by this message.
            std::string reason = e.GetMsg();
            for (const char* tail : {" found at position", " at position"})
                if (const std::size_t found = reason.find(tail); found != std::string::npos)
                    reason.resize(found);
            if (e.GetPos() < 0)
                throw EEquationError("Error in " + std::string(kEquationNames[i]) + " = " + Excerpt(text, 0) + ": " +
                                     Excerpt(reason, 0));
            fail(position, Excerpt(reason, 0));
        }
        if (parser.GetNumResults() != 1)
            fail(0, "an equation is one expression");
    }
}

TCustomSystem::~TCustomSystem() = default;

void TCustomSystem::Derivative(TNuR t, const TState& state, TState& derivative) const
{
    double* v = m_impl->Values.data();
    v[0] = static_cast<double>(state[0]);
    v[1] = static_cast<double>(state[1]);
    v[2] = static_cast<double>(state[2]);
    v[3] = static_cast<double>(t);
    for (int i = 0; i < 3; ++i)
        derivative[i] = m_impl->Parsers[i].Eval();
}

TSystemDescriptor TCustomSystem::Descriptor() const
{
    TSystemDescriptor d;
    d.Name = "custom";
    d.DisplayName = "Custom";
    d.Kind = TSystemKind::Typed;
    d.Equations = "dx/dt = " + m_impl->Texts[0] + "\ndy/dt = " + m_impl->Texts[1] + "\ndz/dt = " + m_impl->Texts[2];
    for (const auto& [name, value] : m_impl->Parameters)
        d.Parameters.push_back({name, name, value});
    d.TypedEquations = m_impl->Texts;
    d.InitialPoint = {1, 1, 1};
    // Nothing is known of typed equations' scales: RK4 at 0.001 follows far
    // more flows faithfully than forward Euler would.
    d.Integrator = TIntegrator::RungeKutta4;
    d.Step = 0.001L;
    d.SpeedScale = TSpeedScale::Trajectory;
    return d;
}
