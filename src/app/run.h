// The run: from the names on the command line, or asked for at the console,
// to the page or the records written.
#ifndef CDLISTPAGE_APP_RUN_H_
#define CDLISTPAGE_APP_RUN_H_

#include "app/command_line.h"

/// Does what the command line asks for; yields the exit status.
int run(const CommandLine& command);

#endif  // CDLISTPAGE_APP_RUN_H_
