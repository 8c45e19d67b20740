// Between the console's two halves: restoring (os_terminal_win32.cpp) puts the keyboard back
// too (os_terminal_input_win32.cpp).
#pragma once

// The console's input mode as it was before the keyboard was opened; the keyboard closed.
void put_keyboard_back();
