// cdlistpage: turns saved CD listings into an HTML page with one line for
// every file or folder that they name, or into their records as CSV or JSON
// Lines. The names of the files come from the command line or, where it gives
// none, from the console dialogue.
#include "app/command_line.h"
#include "app/run.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
  prepare_standard_files();
  return run(parse_command_line(command_line_arguments(argc, argv)));
}
