// "Autodetect": the library finds the sound hardware and the parameter table is refilled from it.
#pragma once

// Shows what was found in an alert, or why nothing was; returns HANDLER_REDRAW.
int autodetect_command(void);

// Mixing quality for a processor family: 0 up to family 4, 1 for family 5, 2 from family 6 on.
int quality_for_cpu(int family);
// The processor family: the library's when it knows one (it reports 0 on this platform), else the
// processor's own identification, else the "cpu family" line of /proc/cpuinfo; 0 when unknown.
int processor_family(void);
// The first "cpu family" of a cpuinfo file, 0 when it has none or cannot be read.
int read_cpu_family(const char *path);
