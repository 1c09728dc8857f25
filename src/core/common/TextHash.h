#pragma once
// Hashing of texts for the look-ups that run once per line (names, formulas, tokens). Qt's
// string hash runs on the AES unit, which is slow on some virtual machines and dominated loading
// and generation there; the standard library's byte hash costs the same everywhere.

#include <QString>

#include <functional>
#include <string_view>
#include <unordered_map>

namespace TextHashing {

inline std::u16string_view units(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())};
}

struct Hash
{
    size_t operator()(const QString &s) const noexcept { return std::hash<std::u16string_view>()(units(s)); }
};

struct Equal
{
    bool operator()(const QString &a, const QString &b) const noexcept { return units(a) == units(b); }
};

} // namespace TextHashing

template<class T>
using TextMap = std::unordered_map<QString, T, TextHashing::Hash, TextHashing::Equal>;
