#pragma once
// Small helpers used all over the program: printf-style formatting, narrow/wide conversion,
// number parsing, path arithmetic, file-system chores and questions about the system. None of
// them throws; a failure shows as false, an empty string or 0.
//
// Narrow and wide text convert code unit for byte (0 to 255), without a code page.
#include <cstdarg>
#include <cstdint>
#include <string>

namespace Gleam {

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringArgs(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The wide forms follow the Windows wide printf family: %s and %c take wide (char16_t) text,
// %S and %C narrow; %hs/%hc are always narrow, %ls/%lc/%ws/%wc always wide.
std::u16string FormatWideString(const char16_t* format, ...);
std::u16string FormatWideStringArgs(const char16_t* format, va_list args);
// Formats wide, narrows with WideToString and writes the text to the debugger output (a developer
// trace: written only while traces are on, platform::debug_traces_on).
void DebugOutputFormatted(const char16_t* format, ...);

std::u16string ToUpper(const std::u16string& text);
std::string ToLower(const std::string& text);
std::u16string StringToWide(const std::string& text);
std::u16string ToWideString(const std::string& text);
// Empty when a code unit lies above 255.
std::string WideToString(const std::u16string& text);
std::string ToNarrowString(const std::u16string& text);
std::u16string CopyWideString(const std::u16string& text);
std::string TrimSpaces(const std::string& text);

// The number at the start of the text as the C runtime's atoi reads it: leading white space, a
// sign, digits; anything else ends it, and no digits give 0. Out of range is held at the limits.
int LeadingDecimal(const std::string& text);
// Decimal, or hexadecimal after a "0x"/"x" at the second character ("0x1F", "-x10"); an
// optional leading "-". No white space, no "+"; overflow wraps.
bool NarrowStringToInt(const std::string& text, int& value);
bool WideStringToInt(const std::u16string& text, int& value);
// Digits with an optional "." and fraction, optional leading "-"; no exponent.
bool WideStringToDouble(const std::u16string& text, double& value);
// "1,234,567"; empty for a negative value.
std::u16string FormatWithThousands(int32_t value);
// Whether "&#NN;" and "&#xHH;" are decoded. The texts of the program keep them as written; the
// XML parser decodes them, so that the documents the program writes (which must also be read by
// other XML tools, where "&cr;" does not exist) read back unchanged.
enum class XmlCharacterReferences { Keep, Decode };
// Replaces &lt; &amp; &gt; &quot; &apos; &nbsp; (a plain space) and &cr; (a line feed), and the
// numeric references when asked. Any other "&" stays as it stands.
std::u16string DecodeXmlEntities(const std::u16string& text,
                                 XmlCharacterReferences references = XmlCharacterReferences::Keep);

// Paths: "\" and "/" both separate.
std::string GetCurrentFolder();
std::string GetFullPath(const std::string& path);
// Resolves only the leading "." and ".." parts of path against base; a path with a drive
// letter comes back unchanged.
std::string ResolvePathAgainst(const std::string& path, const std::string& base);
std::string GetFileName(const std::string& path, bool dropExtension = false);
std::string GetFileDir(const std::string& path, bool keepSeparator = false);
std::string RemoveTrailingSlash(const std::string& path);
// A path or a Windows search pattern ("dir/*.xml").
bool FileExists(const std::string& pathOrPattern);
// Creates every folder along the path; failures (the folder exists) are ignored.
void MakeDirectories(const std::string& path);
// Removes the folder and everything in it; links inside are removed, never followed. False
// when anything was left behind (a read-only file stays, as Windows keeps it).
bool DeleteFolderTree(const std::string& path);
// Seconds since 1970-01-01 00:00 UTC of the first match; 0 when nothing matches.
int64_t GetFileModifiedTime(const std::string& pathOrPattern);

bool IsWindows9x();
bool IsWindowsVistaOrLater();
void SetCommonAppDataFolder(const std::string& folder);
std::string GetCommonAppDataFolder();

}  // namespace Gleam
