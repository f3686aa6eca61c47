// What the Windows files of the file and console layer share: the turning of
// UTF-8 names into the system's UTF-16 and back, and of its error codes into
// errno values.
#ifndef CDLISTPAGE_WINDOWS_SYSTEM_H_
#define CDLISTPAGE_WINDOWS_SYSTEM_H_

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/platform.h"

/// UTF-16 text from `size` bytes of `text` in `code_page`; "" when they are
/// not valid in it.
std::wstring to_utf16(const char* text, std::size_t size, UINT code_page, DWORD flags = 0);
std::wstring to_utf16(const std::string& utf8);

/// UTF-8 text from `size` UTF-16 units of `wide`; a lone surrogate becomes U+FFFD.
std::string to_utf8(const wchar_t* wide, std::size_t size);
std::string to_utf8(const std::wstring& wide);

/// The full path of `name` as the system makes it (GetFullPathNameW), in
/// UTF-16; nullopt when it cannot be had.
std::optional<std::wstring> full_wide_path(const std::string& name);

/// A time of the system's file times (UTC) in local time, as dir shows it.
std::optional<LocalTime> local_time(const LARGE_INTEGER& time);

/// The errno value closest to a Windows error code.
int errno_of(DWORD error);

#endif  // CDLISTPAGE_WINDOWS_SYSTEM_H_
