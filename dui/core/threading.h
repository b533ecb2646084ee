// Which thread runs what in the toolkit; the rule is written here once.
//
// - A host (ExHost and its parts: input routing, caption, composition and
//   presentation, window effects, the repaint queue) belongs to its window's
//   thread. Nothing of it is called from another thread; debug and CI builds
//   check this where the host is entered (TANDREL_EXPECT_WINDOW_THREAD).
// - A control class's code (HandleEvent, bound routines, paint passes, timer
//   routines) and the host's composition run on that thread as well.
// - Control operations (the public operations of ExControl and of the control
//   classes) may be called from any thread. Called elsewhere, an operation is
//   carried to the window's thread and runs there while the caller waits
//   (ExControl::RunOnWindowThread over WindowThreadCarriage). So no lock
//   guards a control's data and no paint pass or composition sees it half
//   changed. Nothing waits for a suspended host: it keeps what it refused
//   (a control's move) and composes it when it resumes.
// - Other threads reach a host only through its window messages (EXM_RELAY,
//   EXM_REDRAWRECT, EXM_MOVED, the carriage's message).
#pragma once

#include "base/window_thread.h"
