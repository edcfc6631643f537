#pragma once

namespace vorn::app {

// Assembles the application on the main thread and runs it. Once the event
// loop has run, the process ends here with the loop's status; before that,
// a failure is reported on the standard error stream and answered as a
// failure status.
int run_application(int argc, char** argv);

}  // namespace vorn::app
