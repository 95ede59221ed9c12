#pragma once

// The maker's notice line and web site, shown in the About box.
//
// To change them, edit the two constants below and rebuild; nothing else reads
// them. They are plain text: the About box escapes them itself, so "&" or "<"
// may be written as they are. The address is only opened in the user's
// browser when the user clicks it; the program itself never connects to it.
namespace AppSettings {

inline constexpr char kNoticeLine[] = "\u00A9 The Vortiq developers. Free to use, without any warranty.";
inline constexpr char kWebAddress[] = "https://vortiq.example.org/";

}  // namespace AppSettings
