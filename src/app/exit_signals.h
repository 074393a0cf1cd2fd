#pragma once
// SIGTERM, SIGHUP and SIGINT end the program the way a quit does, from the event loop: the
// journal of unsaved edits is flushed and kept, the run's temporary folder removed.

class QCoreApplication;

namespace kelpo {

class MainWindow;

// From then on the three signals make app's event loops return 128 + the signal's number
// once window's journal is on the disk. Call once, after the window is made.
void end_on_signals(QCoreApplication& app, MainWindow& window);

}  // namespace kelpo
