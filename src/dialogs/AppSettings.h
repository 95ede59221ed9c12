#pragma once

// The maker's notice line, shown in the About box.
//
// To change it, edit the constant below and rebuild; nothing else reads it.
// It is plain text: the About box escapes it itself, so "&" or "<" may be
// written as they are.
namespace AppSettings {

inline constexpr char kNoticeLine[] = "\u00A9 The Vortiq developers. Free to use, without any warranty.";

}  // namespace AppSettings
