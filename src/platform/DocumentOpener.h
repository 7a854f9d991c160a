// Shows a document: with the desktop's default program for its type (xdg-open), and where that
// is missing or fails, as plain text in a viewer window (zenity, or kdialog where zenity is
// missing).
#pragma once

// Starts `xdg-open path` without a shell and without waiting for it. When xdg-open is not
// installed, cannot be started or ends with a failure (as it does where it finds no program
// for the type, or one that needs a terminal), the text viewer shows the file instead, titled
// `title`. False only when neither the opener nor a viewer could be started.
bool openDocument(const char* path, const char* title);
