#pragma once
#include <QString>

// What keeps the passwords a process of ours holds on this machine: the conninfo's, the settings'
// and the role's.

// No core dump of this process from here on, and no other process of the user reading its memory:
// a dump would carry every password the process holds. Called first thing in main.
void forbidCoreDumps();

// A conninfo given on the command line is seen by every user of the machine (the process list) and
// stays in the shell's history: one that holds a password is still taken, with a warning on
// standard error that names the standard ways.
void warnAboutPasswordInConninfo(const char* program, const QString& option, const QString& conninfo);
