// A program's loop asleep until its next tick or input: the library's timer and input callbacks
// wake it, so a still screen costs no pass of its own between them.
#pragma once

// Wakes the loop blocked in wait_for_wake (or its next wait). Safe in the library's timer and
// input callbacks: no lock, one system call.
void wake_loop(void);
// Blocks until wake_loop was called since the last return, or at most timeout_ms.
void wait_for_wake(int timeout_ms);
// The library's keyboard and mouse callbacks wake the loop (each leaves the other callbacks of
// its device alone); on with true, off with false.
void wake_on_input(bool on);
