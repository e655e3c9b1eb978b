// Windows-1252, the one code page of every text inside the runtime and the
// platform layer: case folding, character classes, and the conversions to
// Unicode and UTF-8 used at the edges (file names, description text files,
// the terminal, the font rasteriser).
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace win {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

// Upper and lower case of one 1252 byte (accented letters included: é <-> É,
// š <-> Š, œ <-> Œ, ž <-> Ž, ÿ <-> Ÿ); ß and µ have no upper case here.
unsigned char cp1252_upper(unsigned char c);
unsigned char cp1252_lower(unsigned char c);
// The Unicode code point of a 1252 byte (the five unassigned bytes map to the
// C1 control of the same value, as the system does).
char32_t cp1252_to_unicode(unsigned char c);
// The 1252 byte of a code point, or -1 when 1252 has none.
int unicode_to_cp1252(char32_t u);

// Texts converted at the edges. Invalid UTF-8 bytes and code points that 1252
// lacks become `replacement`.
std::string cp1252_to_utf8(std::string_view text);
std::string utf8_to_cp1252(std::string_view text, char replacement = '?');
// UTF-16 (Automation texts): one unit per 1252 byte; a unit that 1252 lacks
// (a surrogate half included) becomes `replacement`.
std::u16string cp1252_to_utf16(std::string_view text);
std::string utf16_to_cp1252(std::u16string_view text, char replacement = '?');

// Pointers whose value is below 0x10000 carry one character (CharUpperA('a')).
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
LPSTR CharNextA(LPCSTR p);
LPSTR CharPrevA(LPCSTR start, LPCSTR p);
BOOL IsCharAlphaA(CHAR c);
BOOL IsCharAlphaNumericA(CHAR c);
BOOL IsCharUpperA(CHAR c);
BOOL IsCharLowerA(CHAR c);

// Code pages 0, 1 and 1252 are Windows-1252; 65001 is UTF-8. Answer the
// number of characters written (or needed, when the output size is 0), 0 on
// failure with the last error set.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst,
                        int dst_len);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst,
                        int dst_len, LPCSTR default_char, BOOL* used_default);

// The OEM code page is 850 (Western European DOS). Characters that the other
// page lacks take a fixed near form: box-drawing lines become '-', '|' or '+',
// shades and blocks '#', typographic quotes and dashes their ASCII forms,
// letters with a caron or a ligature their base letter; anything else '?'.
// Bytes below 0x80 are kept. The text may be converted in place; FALSE for a
// null pointer.
constexpr UINT CP_OEM850 = 850;
UINT GetOEMCP();
BOOL OemToCharA(LPCSTR src, LPSTR dst);
BOOL CharToOemA(LPCSTR src, LPSTR dst);
BOOL OemToCharBuffA(LPCSTR src, LPSTR dst, DWORD length);
BOOL CharToOemBuffA(LPCSTR src, LPSTR dst, DWORD length);

} // namespace win
