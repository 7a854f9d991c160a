// The `UiScale` line of quendar.cfg: how big the controls are drawn. It has no menu row; a
// player who wants the controls at a fixed size writes it into the file.
#pragma once

// 0 for "auto" (the window's size decides), else 1, 2 or 3. A missing or faulty value is auto.
int parseUiScale(const char* value);
