// What DOS shows once a program has returned to it in text mode: the shell
// moves to a new line and prints its prompt at the BIOS cursor, then takes
// the keys the program left in the BIOS buffer as typed at that prompt.
#pragma once

#include <string>

namespace testpc {

class Machine;

// Teletype on page 0 of the colour text screen (attribute 07h, scrolling at
// the bottom): CR LF and the prompt; then each key waiting in the buffer is
// read out of it: Enter on an empty line shows the prompt again on the next,
// a printable key is echoed, any other is dropped. Leaves the BDA and CRTC
// cursor after the last character. Does nothing unless the display is in
// mode 3.
void ShowDosPrompt(Machine& m, const std::string& prompt = "C:\\>");

}  // namespace testpc
