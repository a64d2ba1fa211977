// Feeding the emulated joystick of the device shim: js_event records written into a device's FIFO.
#pragma once

// One change of the stick or the buttons: an axis to a value (-32767 ... 32767), a button up (0) or
// down (1).
struct joystick_input {
  int is_button;
  int number;
  int value;
};

enum {
  FEED_AND_RETURN = 0,  // the inputs are queued for the program
  FEED_UNTIL_READ = 1,  // and the program has then read every one
};

// Writes the inputs as one record each, in one write, so the program reads them together. Waits up
// to wait_seconds, polling, for the program to hold the device open (before that nothing would
// receive them), and with FEED_UNTIL_READ as long again until the program has read them all: the
// next inputs fed then come to it apart, as a hand's would (a push and its release fed at once can
// be read in one poll, where the push is never seen). The inputs also become the held state
// (hold_joystick). 0 on success, else -1 with one line on stderr saying why.
int feed_joystick(const char *fifo, const joystick_input *inputs, int count, int wait_seconds,
                  int until);

// Only sets what the device reports as held when it is next opened (in FIFO.held), as a stick
// leant on or a button held before a program starts; nothing is sent. 0, or -1 with a line on
// stderr.
int hold_joystick(const char *fifo, const joystick_input *inputs, int count);
