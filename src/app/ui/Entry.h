#pragma once
// The program's entry after the application object exists: one instance per
// program folder, then the main window until it closes.

class IAccountChooser;

// Returns the exit code. A second instance says "程序已经运行！" and ends.
int ProgramEntry(IAccountChooser* chooser = nullptr);
