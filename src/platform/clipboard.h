#pragma once
// The system clipboard's text. Our text is cp1252 bytes; the clipboard holds
// UTF-8, so both calls convert. While the video system is not running (tools
// and tests without a window) a clipboard of this process stands in, with
// the same conversions. Main thread only.

#include <string>

namespace platform
{

// Puts the text on the clipboard; false when the system refused it.
bool SetClipboardText(const std::string& text);
// The clipboard's text in cp1252 (characters cp1252 lacks become '?', line
// breaks and other control characters are kept); empty when there is none.
std::string GetClipboardText();

// The conversions themselves, for callers that hold such text.
std::string ClipboardCp1252ToUtf8(const std::string& text);
std::string ClipboardUtf8ToCp1252(const std::string& text);

} // namespace platform
