#pragma once
// The one writer of command lines into the hidden shell.
//
// Every line goes into the one shell, which reads ahead: a line that arrives while the
// shell is still taking the one before is read by the shell as a command of its own,
// and a line that arrives while a program runs is read by that program. So the lines go
// out one at a time, each once the shell has taken the one before, in the order of the
// presses and menu choices that asked for them: the jobs handed over here run one after
// another on one worker thread.

#include <functional>

namespace capture {

// Queues a job for the writer thread and returns at once: true when it was queued. The
// thread starts with the first job. Once the writer has been closed the job is dropped.
bool hand_to_shell_writer(std::function<void()> job);

// Drops the jobs that have not started yet, queues `last_job` and takes no job after it:
// for the program's end, from which on no press, menu choice or dialog answer may write
// a line, whenever it was asked for.
void close_shell_writer(std::function<void()> last_job);

}  // namespace capture
