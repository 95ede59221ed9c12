#pragma once

#include <cstdint>
#include <string>

// An executable of this program carries its version in an ELF section of its
// own (".vortiq_version": an 8-byte marker and four 16-bit numbers), written
// by VORTIQ_VERSION_STAMP and read back from the file by GetFileVersion.

struct TFileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
    bool operator==(const TFileVersion&) const = default;
};

struct TVersionStampRecord {
    char Marker[8];
    std::uint16_t Numbers[4];
};
inline constexpr char kVersionSectionName[] = ".vortiq_version";
inline constexpr char kVersionMarker[8] = {'V', 'Q', 'V', 'E', 'R', 'S', 'N', '1'};

#define VORTIQ_VERSION_STAMP(major, minor, release, build)                                    \
    [[gnu::used, gnu::section(".vortiq_version")]] extern const TVersionStampRecord          \
        vortiqVersionStamp = {{'V', 'Q', 'V', 'E', 'R', 'S', 'N', '1'}, {major, minor, release, build}}

// The version a file carries; 0.0.0.0 for a file without one (or one that
// cannot be read).
TFileVersion GetFileVersion(const std::string& fileName);
// "major.minor.release.build".
std::string FileVersionText(const std::string& fileName);
