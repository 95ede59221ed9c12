#include "common/FileVersion.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace {

// Reads `size` bytes at `offset`; nothing when the file is shorter.
std::optional<std::vector<char>> ReadAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size)
{
    if (size > (1u << 24))
        return std::nullopt;
    std::vector<char> bytes(size);
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

template <typename T>
T Field(const std::vector<char>& bytes, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));  // little-endian ELF on a little-endian host
    return value;
}

// Finds the version section in a 64-bit little-endian ELF file.
std::optional<TFileVersion> ReadVersionSection(std::ifstream& in)
{
    const auto header = ReadAt(in, 0, 64);
    if (!header || std::memcmp(header->data(), "\x7f" "ELF", 4) != 0 || (*header)[4] != 2 || (*header)[5] != 1)
        return std::nullopt;
    const auto sectionTable = Field<std::uint64_t>(*header, 0x28);
    const auto entrySize = Field<std::uint16_t>(*header, 0x3A);
    const auto count = Field<std::uint16_t>(*header, 0x3C);
    const auto namesIndex = Field<std::uint16_t>(*header, 0x3E);
    if (entrySize < 64 || namesIndex >= count)
        return std::nullopt;
    const auto sections = ReadAt(in, sectionTable, std::uint64_t{entrySize} * count);
    if (!sections)
        return std::nullopt;
    auto sectionAt = [&](std::size_t i, std::size_t field) { return i * entrySize + field; };
    const auto names = ReadAt(in, Field<std::uint64_t>(*sections, sectionAt(namesIndex, 0x18)),
                              Field<std::uint64_t>(*sections, sectionAt(namesIndex, 0x20)));
    if (!names)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const auto nameOffset = Field<std::uint32_t>(*sections, sectionAt(i, 0));
        if (nameOffset >= names->size())
            continue;
        const char* name = names->data() + nameOffset;
        if (strnlen(name, names->size() - nameOffset) == names->size() - nameOffset ||
            std::strcmp(name, kVersionSectionName) != 0)
            continue;
        const auto content = ReadAt(in, Field<std::uint64_t>(*sections, sectionAt(i, 0x18)),
                                    sizeof(TVersionStampRecord));
        if (!content)
            return std::nullopt;
        TVersionStampRecord record;
        std::memcpy(&record, content->data(), sizeof record);
        if (std::memcmp(record.Marker, kVersionMarker, sizeof kVersionMarker) != 0)
            return std::nullopt;
        return TFileVersion{record.Numbers[0], record.Numbers[1], record.Numbers[2], record.Numbers[3]};
    }
    return std::nullopt;
}

}  // namespace

TFileVersion GetFileVersion(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    return ReadVersionSection(in).value_or(TFileVersion{});
}

std::string FileVersionText(const std::string& fileName)
{
    const TFileVersion v = GetFileVersion(fileName);
    return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Release) + "." +
           std::to_string(v.Build);
}
