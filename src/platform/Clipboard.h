// Putting text on the desktop's clipboard (the CLIPBOARD selection, which Ctrl+V pastes in
// any program) through xclip, or xsel where xclip is missing: an X program has to keep
// answering for the selection, and these do so after the game has handed the text over.
#pragma once

enum class ClipboardResult { Copied, Unavailable, Failed };

ClipboardResult copyToClipboard(const char* text);
