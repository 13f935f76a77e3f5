#pragma once

class QCoreApplication;

namespace quillmere {

// --help and --version print on standard output and end the program before
// any window opens, so they work without a display. Call with the raw
// arguments before the QApplication exists.
void answerTextOptions(int argc, char** argv);

// Ends the program with a message and ExitTooFewFiles when the limit on open
// files and sockets (ulimit -n) leaves too few for the window: Qt's event
// loop would abort, or the window stay blank. Call before the QApplication exists.
void refuseTooFewFiles();

// Once the QApplication has taken its own options (-platform, -style, ...),
// --help-all prints them with Qt's and exits; anything left is refused with
// a message and exit status 1: the program takes no other argument.
void refuseOtherArguments(const QCoreApplication& app);

} // namespace quillmere
