// Opens a document with the desktop's default program for its type (xdg-open).
#pragma once

// Starts `xdg-open path` without a shell and without waiting for it; false when the opener
// is not installed or could not be started. What the opener then does is its own business.
bool openDocument(const char* path);
