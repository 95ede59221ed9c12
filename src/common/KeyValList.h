#pragma once

#include <cassert>
#include <string>
#include <vector>

// Two parallel lists of strings, Keys and Values, added to in pairs.
template <typename String = std::u16string>
class TKeyValListOf {
public:
    void Add(String key, String value)
    {
        m_keys.push_back(std::move(key));
        m_values.push_back(std::move(value));
    }
    const String& Key(std::size_t i) const { return m_keys.at(i); }
    const String& Value(std::size_t i) const { return m_values.at(i); }
    std::size_t Count() const { return m_keys.size(); }
    const std::vector<String>& Keys() const { return m_keys; }
    const std::vector<String>& Values() const { return m_values; }

private:
    std::vector<String> m_keys;
    std::vector<String> m_values;
};

// The edit control's replacement table works on UTF-16 text, as the control does.
using TKeyValList = TKeyValListOf<std::u16string>;
