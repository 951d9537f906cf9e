#pragma once
// The program's one printer: the printer setup of the main window chooses
// it, and every print of the program goes to it.  GUI thread.
class QPrinter;

QPrinter& ApplicationPrinter();

// True when the system knows at least one printer; otherwise shows message
// 32 and returns false.
bool CheckPrinter();
