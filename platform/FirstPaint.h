// The first paint of the main window on few threads.
#pragma once

class QWidget;

namespace platform {

// Qt's raster engine hands the larger fills of a paint (the tool bar's lines
// among them) to Qt's shared thread pool and waits for them, so the first
// paint of a window started a thread for each processor core before the
// window could appear, each waiting its turn on a busy machine. Until the
// window has been on screen once (its first exposure painted), the pool keeps
// to one thread; then it gets back the count it had. What is drawn is the same:
// the fills are only not split.
void PaintFirstShowOnOneThread(QWidget* window);

}  // namespace platform
